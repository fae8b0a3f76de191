#pragma once

#include <vector>

#include "platform/math.hpp"

namespace hm {

// Where the game band's standing panels stand, in world units, for the board's free area
// between them (tools/game_band.hpp). The palette row: its icons' centres and the radius a tap
// on one reaches.
inline constexpr float kPaletteY = 6.35f;
inline constexpr float kPaletteTapRadius = 0.72f;
// The top bars: the meters' centre line and height, the budget figure's centre and height at
// its x (with the half width its caption and figure take), and the MENU button.
inline constexpr float kHudTop = 19.55f;
inline constexpr float kBarMeterHeight = 0.34f;
inline constexpr float kBudgetX = 10.2f;
inline constexpr float kBudgetHalfWidth = 0.7f;
inline constexpr float kBudgetFigureY = kHudTop - 0.2f;
inline constexpr float kBudgetFigureHeight = 0.7f;
inline constexpr float kMenuButtonX = 1.2f;
inline constexpr float kMenuButtonY = 19.75f;
inline constexpr float kMenuButtonWidth = 1.5f;
inline constexpr float kMenuButtonHeight = 0.85f;

class GameSession;
class Scene;
class World;

// The bars that keep the view to the band it looks at (BandFrame). Built before anything else
// of the scene.
void buildBandFrame(Scene& scene);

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
