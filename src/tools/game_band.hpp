#pragma once

#include <string>
#include <vector>

#include "scene/game_band.hpp"
#include "scene/level_file.hpp"

namespace hm {

// The part of the game band a board may cover. The screen shows x from about 0.37 to 11.63,
// which holds the seven columns -1 to 5. Above the board stand the top bars (the MENU button,
// the collectors' meters and the budget), below it the palette row with the run and module
// panels under that, so a cell's hexagon has to stay clear of both to be read and tapped.
inline constexpr int kBandFirstColumn = -1;
inline constexpr int kBandLastColumn = 5;
// The top of the palette's tap circles: no cell may reach below it.
inline constexpr float kBandBottom = kPaletteY + kPaletteTapRadius;
// The meters' lower edge, the highest any cell may reach; over the MENU button and under the
// budget a column ends lower (bandTopOver).
inline constexpr float kBandTop = kHudTop - kBarMeterHeight * 0.5f;

// The lowest edge of the top bars over the columns a cell of column k covers.
float bandTopOver(int k);

bool inGameBand(LevelCell c);
inline constexpr const char* kUnderPalette = "under the palette row";
// Why a cell is not in the band ("left of the band", "right of the band", kUnderPalette,
// "under the top bars"); empty when it is.
std::string whyOutsideGameBand(LevelCell c);

// Every lattice cell in the band, column by column, bottom to top.
std::vector<LevelCell> gameBandCells();

}  // namespace hm
