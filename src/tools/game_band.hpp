#pragma once

#include <vector>

#include "scene/level_file.hpp"

namespace hm {

// The part of the game band a board may cover. The screen shows x from about 0.37 to 11.63,
// which holds the seven columns -1 to 5; above the board sit the progress bars and the budget,
// below it the palette and the run display, so a cell's hexagon has to stay between these two
// heights.
inline constexpr int kBandFirstColumn = -1;
inline constexpr int kBandLastColumn = 5;
inline constexpr float kBandBottom = 3.4f;
inline constexpr float kBandTop = 18.6f;

bool inGameBand(LevelCell c);

// Every lattice cell in the band, column by column, bottom to top.
std::vector<LevelCell> gameBandCells();

}  // namespace hm
