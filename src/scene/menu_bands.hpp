#pragma once

namespace hm {

class GameSession;

// Dresses the bands around the game: the main menu, the level select screen's template, the
// windows (help tips, options), the screen fader and the page record that outlives the menus.
void buildMenuBands(GameSession& session);

}  // namespace hm
