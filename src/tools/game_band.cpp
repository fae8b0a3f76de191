#include "tools/game_band.hpp"

#include "board/board_names.hpp"

namespace hm {

bool inGameBand(LevelCell c) {
    if (c.k < kBandFirstColumn || c.k > kBandLastColumn) return false;
    const float y = board::latticeCentre(c.k, c.j).y;
    return y - board::kInradius >= kBandBottom && y + board::kInradius <= kBandTop;
}

std::vector<LevelCell> gameBandCells() {
    std::vector<LevelCell> out;
    for (int k = kBandFirstColumn; k <= kBandLastColumn; ++k)
        for (int j = 0; j <= 20; ++j)
            if (inGameBand({k, j})) out.push_back({k, j});
    return out;
}

}  // namespace hm
