#include "persistence/notice_board.hpp"

#include "persistence/notice_window.hpp"
#include "platform/world.hpp"

namespace hm {

void NoticeBoard::update() {
    World& w = world();
    // Nearly every frame there is nothing to wait for and nothing to show.
    if (w.state<LeaderboardRequest>().waiting) waitForLeaderboard(w, w.time().unscaledDeltaTime());
    if (!w.state<WaitingNotices>().notices.empty()) showWaitingNotice(w);
}

int NoticeBoard::quietFrames(float, int) const {
    World& w = world();
    const bool busy =
        w.state<LeaderboardRequest>().waiting || !w.state<WaitingNotices>().notices.empty();
    return busy ? 0 : kAlwaysQuiet;
}

}  // namespace hm
