#!/usr/bin/env bash
# Writes the dynamic list of the program: every name in the window library's dynamic symbol
# table, defined or not, except the library's own entry point. The program exports its
# definitions of exactly these, so that
#   - the library's calls into the engine and the game resolve against the program, and
#   - a name both carry (an inline function's static, a template's slot number, typeinfo) is
#     bound to the program's one object instead of the library keeping a second copy.
# The file is rewritten only when its content changes, so a rebuilt library with the same
# names does not relink the program (the step itself then runs again at the next build: it
# costs one nm).
# Usage: scripts/window_symbols.sh LIBRARY OUT
set -euo pipefail
lib="$1"
out="$2"
tmp="$(mktemp "$out.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
{
  echo "{"
  nm -D "$lib" | awk '{ name = $NF; sub(/@.*/, "", name); if (name != "hexmachina_window_part") print "  " name ";" }' |
    sort -u
  echo "};"
} > "$tmp"
cmp -s "$tmp" "$out" 2>/dev/null || mv "$tmp" "$out"
