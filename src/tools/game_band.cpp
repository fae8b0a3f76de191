/*
 * Decides which lattice cells a board may use without running under the bars above or the palette
 * below. The reason-giving function holds the whole rule; the yes/no test and the list of cells
 * both go through it, so they cannot disagree.
 */
#include "tools/game_band.hpp"

#include <algorithm>

#include "board/board_names.hpp"

namespace hm {

float bandTopOver(int k) {
    const float x = board::latticeCentre(k, 0).x;
    const float left = x - board::kCircumradius, right = x + board::kCircumradius;
    // Strict comparisons: a column that merely touches a bar's edge does not count as under it.
    auto over = [&](float centre, float halfWidth) {
        return left < centre + halfWidth && right > centre - halfWidth;
    };
    // Starts from the highest limit and only lowers it, so the lowest bar over the column wins.
    float top = kBandTop;
    if (over(kMenuButtonX, kMenuButtonWidth * 0.5f))
        top = std::min(top, kMenuButtonY - kMenuButtonHeight * 0.5f);
    if (over(kBudgetX, kBudgetHalfWidth))
        top = std::min(top, kBudgetFigureY - kBudgetFigureHeight * 0.5f);
    return top;
}

std::string whyOutsideGameBand(LevelCell c) {
    if (c.k < kBandFirstColumn) return "left of the band";
    if (c.k > kBandLastColumn) return "right of the band";
    const float y = board::latticeCentre(c.k, c.j).y;
    // The inradius is half the height of a flat-topped hexagon, so its edges are tested, not its
    // centre. A cell exactly on a limit is inside.
    if (y - board::kInradius < kBandBottom) return kUnderPalette;
    if (y + board::kInradius > bandTopOver(c.k)) return "under the top bars";
    return {};
}

bool inGameBand(LevelCell c) {
    return whyOutsideGameBand(c).empty();
}

std::vector<LevelCell> gameBandCells() {
    std::vector<LevelCell> out;
    for (int k = kBandFirstColumn; k <= kBandLastColumn; ++k)
        for (int j = 0; j <= 20; ++j)
            if (inGameBand({k, j})) out.push_back({k, j});
    return out;
}

}  // namespace hm
