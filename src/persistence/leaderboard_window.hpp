#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

struct LeaderboardPage;
class World;

// The leaderboard shown in the windows band: the best totals, highest first, and the player's
// own rank and total, highlighted in the list or on a line of its own below it when the
// player is not among the best.
class LeaderboardWindow : public Behaviour {
  public:
    static constexpr const char* kName = "LeaderboardWindow";
    static constexpr float kBandY = 41.0f;
    static constexpr int kRows = 20;

    std::vector<ObjectRef> rows;  // kRows text objects, top to bottom
    ObjectRef own;                // the player's own rank and total
    ObjectRef title;

    const MessageTable* messages() const override;
    void Close();

    // Fills the rows from the page.
    void show(const LeaderboardPage& page);
    // Creates the window (or refills the one already open) and shows the page in it.
    static LeaderboardWindow& open(World& world, const LeaderboardPage& page);
};

}  // namespace hm
