#!/bin/sh
# Pictures of every view and window at the phone size and a desktop size:
#   tests/scripts/screens.sh HEXMACHINA OUT_DIR
# Each tests/scripts/screens_*.txt is replayed at 540x960 and 1920x1080; a script named
# screens_levelN.txt starts on level N, the others on the main menu. The pictures land in
# OUT_DIR/540x960/ and OUT_DIR/1920x1080/. A replay that cannot find a button it taps fails,
# and so does this script. Without a display SDL's dummy driver draws off-screen.
set -eu
bin=$1
out=$2
here=$(dirname "$0")
: "${SDL_VIDEODRIVER:=dummy}"
export SDL_VIDEODRIVER
for size in 540x960 1920x1080; do
    mkdir -p "$out/$size"
    for script in "$here"/screens_*.txt; do
        name=$(basename "$script" .txt)
        case $name in
        screens_level*) set -- --level "${name#screens_level}" ;;
        *) set -- ;;
        esac
        "$bin" --data "$here/../../data" replay "$script" "$@" --size "$size" \
            --shots "$out/$size" >/dev/null
    done
done
