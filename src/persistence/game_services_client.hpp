#pragma once

#include <string>

namespace hm {

struct LeaderboardPage;
class World;

// Makes the world's game services show a loaded leaderboard as the game's own window in the
// windows band, replacing a window still open.
void installLeaderboardWindow(World& world);

// What the level select does with the total it has just summed: a total above the highest
// reported since the game started becomes that value and is sent to the leaderboard
// ("SendScore" to the data manager); an equal or smaller one reports nothing. True when sent.
bool reportGrownTotal(World& world, int total);

}  // namespace hm
