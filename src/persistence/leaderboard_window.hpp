#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

struct LeaderboardPage;
class World;

// The leaderboard shown in the windows band: the best totals, highest first, and the player's
// own rank and total, highlighted in the list and on a line of its own below it (highlighted
// there when the player is not among the best). The camera goes to it behind the fader from
// the main menu or the level select and back to that view when it is closed.
class LeaderboardWindow : public Behaviour {
  public:
    static constexpr const char* kName = "LeaderboardWindow";
    static constexpr const char* kTag = "Leaderboard";
    static constexpr float kBandY = 41.0f;
    static constexpr int kRows = 20;

    // One line of the window: its texts and the plate that highlights it.
    struct Row {
        ObjectRef rank, name, total, highlight;
    };
    std::vector<Row> rows;  // kRows lines, top to bottom
    Row own;                // the player's own rank and total; only `name` holds text
    Color ink{}, ownInk{};  // text colours of an ordinary line and of the player's own
    std::string returnView = "MainMenu";
    bool closing = false;

    const MessageTable* messages() const override;
    // Back to the view the window was opened from; the window goes once the camera has left.
    void Close();
    void update() override;
    int quietFrames(float, int) const override { return closing ? 0 : kAlwaysQuiet; }

    // Fills the rows from the page.
    void show(const LeaderboardPage& page);

    // What the window shows, line by line as read from its objects: the list's non-empty (or
    // lit) lines ("3. ann 15") and then the own line, each with whether it is highlighted.
    struct Line {
        std::string text;
        bool highlighted = false;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines() const;

    // Creates the window (or refills the one already open), shows the page in it and moves the
    // camera there. A page that arrives while a level or another window is open is
    // not shown: the player is not taken away from it. Null when not shown.
    static LeaderboardWindow* open(World& world, const LeaderboardPage& page);
};

// How the window looks, set by the scene: builds the card, rows and close control into the
// window object and fills in the window's references.
struct LeaderboardWindowLook {
    std::function<void(GameObject& window, LeaderboardWindow& w)> build;
};

}  // namespace hm
