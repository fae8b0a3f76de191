#!/usr/bin/env bash
# The dependency picture of the source folders: prints every folder -> folder include edge with
# the number of includes behind it, and fails when
#   - the game folders include each other in a cycle;
#   - the machine (board, modules, cargo, goals) includes editing, presentation, persistence,
#     tutorials or tools;
#   - the engine (src/platform) includes game code or its SDL back end;
#   - anything but src/platform/sdl and the program includes the SDL back end, anything but
#     src/platform/sdl and the window program's own files (HM_WINDOW_APP_SOURCES in
#     CMakeLists.txt, run only for the commands that draw) includes SDL itself, or anything but
#     the program includes CLI11.
# The build already keeps SDL off the libraries' include path; this catches the edges a header
# could still carry (a forward declaration, a header-only library) and keeps the picture honest.
# Usage: scripts/layers.sh [--quiet]
set -euo pipefail
cd "$(dirname "$0")/.."
quiet="${1:-}"

machine="board modules cargo goals"
above_machine="editing presentation persistence tutorials tools"

# The node a file or an included path belongs to: its top folder under src/, with the engine's
# back ends as nodes of their own.
node_of() {
  case "$1" in
    platform/sdl/*) echo "platform/sdl" ;;
    platform/headless/*) echo "platform/headless" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

edges_file="$(mktemp)"
problems_file="$(mktemp)"
trap 'rm -f "$edges_file" "$problems_file"' EXIT

problem() { echo "layers: $*" >> "$problems_file"; }

# The files only the window program is built from, not the headless one.
window_files=" $(sed -n 's/^set(HM_WINDOW_APP_SOURCES \(.*\))$/\1/p' CMakeLists.txt) "
[ "$window_files" != "  " ] || problem "CMakeLists.txt names no HM_WINDOW_APP_SOURCES"

while IFS= read -r file; do
  from="$(node_of "${file#src/}")"
  while IFS= read -r line; do
    case "$line" in
      *'#include "'*)
        path="${line#*\#include \"}"; path="${path%%\"*}"
        to="$(node_of "$path")"
        [ -n "$to" ] || continue
        [ "$to" = "$from" ] || echo "$from $to" >> "$edges_file"
        ;;
      *'#include <SDL'*)
        [ "$from" = "platform/sdl" ] || [[ "$window_files" == *" $file "* ]] ||
          problem "$file includes SDL (only the back end and the window program may): $line"
        ;;
      *'#include <CLI/'*)
        [ "$from" = "app" ] || problem "$file includes CLI11, which only the program may use"
        ;;
    esac
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src -name '*.cpp' -o -name '*.hpp' | sort)

# Tests, benchmarks and fuzzers of game logic stay off the SDL back end too (tests/sdl/ and bench/sdl/ are the
# executables that link it).
while IFS= read -r file; do
  if grep -qE '#include ("platform/sdl/|<SDL)' "$file"; then problem "$file uses the SDL back end"; fi
done < <(find tests bench fuzz \( -path tests/sdl -o -path bench/sdl \) -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print | sort)

sort "$edges_file" | uniq -c | sort -k2,2 -k3,3 > "$edges_file.counted"
mv "$edges_file.counted" "$edges_file"

is_engine() { case "$1" in platform|platform/sdl|platform/headless) return 0 ;; *) return 1 ;; esac; }

while read -r count from to; do
  [ -n "$quiet" ] || printf '%-18s -> %-18s %4d\n' "$from" "$to" "$count"
  for m in $machine; do
    for a in $above_machine; do
      [ "$from" = "$m" ] && [ "$to" = "$a" ] && problem "the machine's $from includes $to"
    done
  done
  if is_engine "$from" && ! is_engine "$to"; then problem "the engine's $from includes game code ($to)"; fi
  if [ "$from" = "platform" ] && is_engine "$to" && [ "$to" != "platform" ]; then
    problem "platform includes its back end $to"
  fi
  if [ "$to" = "platform/sdl" ] && [ "$from" != "app" ]; then problem "$from includes the SDL back end"; fi
done < "$edges_file"

# tsort names the nodes of a loop on standard error and fails; between game folders, and
# through the engine too, there must be none.
if ! awk '{print $2, $3}' "$edges_file" | tsort > /dev/null 2> "$edges_file.loop"; then
  problem "include cycle through: $(grep -v 'input contains a loop' "$edges_file.loop" | sed 's/^tsort: //' | sort -u | tr '\n' ' ')"
fi
rm -f "$edges_file.loop"

if [ -s "$problems_file" ]; then
  cat "$problems_file" >&2
  exit 1
fi
[ -n "$quiet" ] || echo "layers: no cycle, the machine stays below the rest, the engine below the game"
