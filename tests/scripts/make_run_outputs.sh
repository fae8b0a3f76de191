#!/bin/sh
# Writes tests/run_outputs.tsv: what `hexmachina run --json` prints for every reference solution
# of every level and every test level, at play and fast speed. run_outputs_test holds every run
# to these lines, so regenerate only when a change of a run's outcome is intended, and say why in
# the commit.
#
#   sh tests/scripts/make_run_outputs.sh build/hexmachina > tests/run_outputs.tsv
#
# One line per run, tab-separated: level file (relative to the source tree), solution index,
# speed, result, score ("-" for none), frames, blocks collected per collector, and the MD5 of the
# whole JSON line as printed (without its newline).
set -eu
bin=${1:?usage: make_run_outputs.sh HEXMACHINA_BINARY}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
for file in data/levels/*.json tests/levels/*.json; do
    count=$(jq '.solutions | length' "$file")
    i=0
    while [ "$i" -lt "$count" ]; do
        text=$(jq -r ".solutions[$i].text" "$file")
        for speed in play fast; do
            # An incomplete run exits non-zero on purpose; its output is what is recorded.
            json=$("$bin" run --level-file "$file" --solution "$text" --speed "$speed" --json) || true
            [ -n "$json" ] || { echo "no output for $file $i $speed" >&2; exit 1; }
            digest=$(printf '%s' "$json" | md5sum | cut -d' ' -f1)
            printf '%s\t%s\t%s\t%s\t%s\n' "$file" "$i" "$speed" \
                "$(printf '%s' "$json" |
                    jq -r '[.result, (.score // "-" | tostring), (.frames | tostring),
                            (.collected | map(tostring) | join(","))] | join("\t")')" \
                "$digest"
        done
        i=$((i + 1))
    done
done
