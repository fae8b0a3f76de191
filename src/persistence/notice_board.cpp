#include "persistence/notice_board.hpp"

#include "persistence/notice_window.hpp"
#include "platform/world.hpp"

namespace hm {

void NoticeBoard::update() {
    waitForLeaderboard(world(), world().time().unscaledDeltaTime());
    showWaitingNotice(world());
}

int NoticeBoard::quietFrames(float, int) const {
    World& w = world();
    const bool busy =
        w.state<LeaderboardRequest>().waiting || !w.state<WaitingNotices>().notices.empty();
    return busy ? 0 : kAlwaysQuiet;
}

}  // namespace hm
