#!/usr/bin/env bash
# Fails when a program that tests or measures game logic links SDL or CLI11. The build keeps
# them off these targets; this looks at the binaries themselves, so a stray link option or a
# dependency that drags SDL in transitively is caught too.
# Usage: scripts/check_links.sh BINARY...   (missing binaries are skipped)
set -euo pipefail
status=0
checked=0
for bin in "$@"; do
  [ -x "$bin" ] || continue
  checked=$((checked + 1))
  # Whole outputs first: grep -q would close the pipe early and pipefail would hide the match.
  libs="$(ldd "$bin" | grep -i 'libSDL2' | awk '{print $1}' || true)"
  symbols="$(nm -C "$bin" | grep -oE ' [TUW] SDL_[A-Za-z_]+|CLI::[A-Za-z_]+' | sort -u || true)"
  if [ -n "$libs" ]; then
    echo "check_links: $bin loads SDL: $(echo $libs)"
    status=1
  fi
  if [ -n "$symbols" ]; then
    echo "check_links: $bin has SDL or CLI11 symbols: $(echo $symbols | cut -c1-120)"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "check_links: $checked binaries without SDL or CLI11"
exit "$status"
