#!/usr/bin/env bash
# Fails when a program that tests or measures game logic links SDL or CLI11, or when the game's
# own program loads SDL at start-up. The build keeps them off these targets; this looks at the
# binaries themselves, so a stray link option or a dependency that drags SDL in transitively is
# caught too.
# Usage: scripts/check_links.sh BINARY...             (no SDL, no CLI11)
#        scripts/check_links.sh --program BINARY...   (the command-line program: CLI11 allowed,
#            SDL only in the window library beside it, libhexmachina-window.so, which must load
#            SDL, must not carry its own copy of the engine or the game, and whose shared names
#            the program must export)
# Missing binaries are skipped.
set -euo pipefail
program=0
if [ "${1:-}" = "--program" ]; then
  program=1
  shift
fi
status=0
checked=0
for bin in "$@"; do
  [ -x "$bin" ] || continue
  checked=$((checked + 1))
  # Whole outputs first: grep -q would close the pipe early and pipefail would hide the match.
  libs="$(ldd "$bin" | grep -i 'libSDL2' | awk '{print $1}' || true)"
  pattern=' [TUW] SDL_[A-Za-z_]+|CLI::[A-Za-z_]+'
  [ "$program" -eq 0 ] || pattern=' [TUW] SDL_[A-Za-z_]+'
  symbols="$(nm -C "$bin" | grep -oE "$pattern" | sort -u || true)"
  if [ -n "$libs" ]; then
    echo "check_links: $bin loads SDL: $(echo $libs)"
    status=1
  fi
  if [ -n "$symbols" ]; then
    echo "check_links: $bin has SDL or CLI11 symbols: $(echo $symbols | cut -c1-120)"
    status=1
  fi
  window="$(dirname "$bin")/libhexmachina-window.so"
  if [ "$program" -eq 1 ] && [ -e "$window" ]; then
    if ! ldd "$window" | grep -q 'libSDL2'; then
      echo "check_links: $window does not load SDL: the window commands live elsewhere"
      status=1
    fi
    # A second copy of the engine would have globals of its own beside the program's.
    own="$(nm -DC --defined-only "$window" | grep -E ' T hm::(World::step|Scene::Scene|GameSession::GameSession)\(' || true)"
    if [ -n "$own" ]; then
      echo "check_links: $window carries engine or game code of its own: $(echo $own | cut -c1-120)"
      status=1
    fi
    # The program exports only what the library shares with it. A name the library needs or
    # carries as a shared object (an inline function's static, typeinfo) that the program
    # defines but does not export would be resolved elsewhere or kept twice.
    names() { awk '{ n = $NF; sub(/@.*/, "", n); print n }' | sort -u; }
    shared="$(nm -D "$window" | awk '$1 == "U" || $2 ~ /^[uVU]$/' | names)"
    defined="$(nm --defined-only "$bin" 2>/dev/null | names)"
    exported="$(nm -D --defined-only "$bin" | names)"
    hidden="$(comm -12 <(echo "$shared") <(echo "$defined") | comm -23 - <(echo "$exported"))"
    if [ -n "$hidden" ]; then
      echo "check_links: $bin does not export what $window shares with it: $(echo $hidden | cut -c1-160)"
      status=1
    fi
  fi
done
[ "$status" -eq 0 ] && echo "check_links: $checked binaries without SDL$([ "$program" -eq 1 ] || echo ' or CLI11')"
exit "$status"
