#pragma once

#include <vector>

#include "platform/math.hpp"

namespace hm {

class GameSession;
class World;

// Dresses the standing objects of the game band: the main camera's editing behaviours and
// camera, the palette's icons, the play panel's run and version controls, the bars panel, the
// module panel, the results panel, the best-score display and the help windows.
void buildGameBand(GameSession& session);

// What a tap on a level's button does before its board is loaded (best score, phase-mode
// lock, copy and paste).
void prepareGameBand(World& world, int level);

// Where a level's own help buttons stand in the play panel, first and second, in the panel's
// frame.
std::vector<Vec2> levelTipSlots();

}  // namespace hm
