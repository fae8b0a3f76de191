#!/usr/bin/env bash
# Fails when a program that tests or measures game logic links SDL or CLI11, or when the game's
# own program loads SDL at start-up. The build keeps them off these targets; this looks at the
# binaries themselves, so a stray link option or a dependency that drags SDL in transitively is
# caught too.
# Usage: scripts/check_links.sh BINARY...             (no SDL, no CLI11)
#        scripts/check_links.sh --program BINARY...   (the command-line program: CLI11 allowed;
#            it loads the C library and nothing else, its C++ runtime linked in, while the window
#            program beside it, hexmachina-window, loads SDL; a sanitizer build's program loads
#            the sanitizers' runtimes and fails this)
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
  if [ "$program" -eq 1 ] && [ "$(basename "$bin")" = hexmachina ]; then
    # Every library the program loads before main(): the C library's own parts only. A shared
    # C++ runtime or a database library here is start-up time every headless command pays.
    # (Only the program itself: the command-line fuzz target carries the same code differently.)
    extra="$(ldd "$bin" | awk '{print $1}' | grep -vE '^(linux-vdso\.so|/lib64/ld-linux-x86-64\.so|libc\.so|libm\.so|libgcc_s\.so)' || true)"
    if [ -n "$extra" ]; then
      echo "check_links: $bin loads more than the C library at start: $(echo $extra)"
      status=1
    fi
    window="$(dirname "$bin")/hexmachina-window"
    if [ -e "$window" ] && ! ldd "$window" | grep -q 'libSDL2'; then
      echo "check_links: $window does not load SDL: the window commands live elsewhere"
      status=1
    fi
  fi
done
[ "$status" -eq 0 ] && echo "check_links: $checked binaries without SDL$([ "$program" -eq 1 ] || echo ' or CLI11')"
exit "$status"
