#!/bin/sh
# Moves every level whose board runs under the game band's panels (the palette row below, the
# top bars above) by the fewest whole rows that bring it clear, with its reference solutions,
# par arrangement and tutorial marks; levels already clear are left as they are, so running it
# again changes nothing. A board taller than the band's free area cannot be brought clear: it
# goes as high as the top bars allow, is named, and the script fails.
#   scripts/shift_low_boards.sh [HEXMACHINA]   (default build/hexmachina)
set -eu
cd "$(dirname "$0")/.."
bin=${1:-build/hexmachina}
"$bin" design shift --fit data/levels/level-*.json
