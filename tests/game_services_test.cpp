/*
 * Checks sign-in and leaderboard behaviour against in-memory game services, with no network or
 * real account. The fixture builds a device whose services write to a shared score store, so a
 * test can plant rival scores or read back what was reported. Tests act through the data manager
 * or the world, run frames so that queued completions can arrive, and then compare counters,
 * stored totals or the window's lines.
 */
#include <gtest/gtest.h>

#include "cloud_support.hpp"
#include "persistence/game_services_client.hpp"
#include "persistence/leaderboard_window.hpp"
#include "platform/message_tap.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

struct Fixture {
    Fixture(bool available, bool signedIn)
        : boards(std::make_shared<MemoryLeaderboards>()), device({}, [=, this](MainThreadQueue& q) {
              return std::make_unique<MemoryGameServices>(q, boards, "ann", available, signedIn);
          }) {
        installLeaderboardWindow(device.session->world());
    }
    // The cast is unchecked; it holds because the factory given to the device makes no other kind
    // of services.
    MemoryGameServices& services() { return static_cast<MemoryGameServices&>(*device.services); }
    // Keep this declared above device: members are built in declaration order, and the device's
    // factory reads this pointer through the captured this.
    std::shared_ptr<MemoryLeaderboards> boards;
    Device device;
};

}  // namespace

TEST(SignIn, WithoutGameServicesLogInDoesNothingButTheLeaderboardTapStillAsksForTheView) {
    Fixture f(false, false);
    f.device.frames(2);
    EXPECT_EQ(f.services().signInRequests, 0);
    EXPECT_FALSE(f.device.dm().m_curLeaderboard);
    f.device.dm().LogIn();
    f.device.dm().ShowLeaderboard();
    f.device.frames();
    EXPECT_EQ(f.services().signInRequests, 0);
    // The view is asked for even though no sign-in request was made and no handle exists.
    EXPECT_EQ(f.services().viewsShown(), 1);
}

TEST(SignIn, APlayerSignedInAtStartGetsTheHandleAtOnceWithoutARequest) {
    Fixture f(true, true);
    f.device.frames();
    EXPECT_EQ(f.services().signInRequests, 0);
    // A fatal check, because the next lines dereference the handle.
    ASSERT_TRUE(f.device.dm().m_curLeaderboard);
    EXPECT_EQ(f.device.dm().m_curLeaderboard->id(), "leaderboard");
    EXPECT_EQ(f.device.dm().m_curLeaderboard->maxResults(), 20);
}

TEST(SignIn, TheHandleComesWithASuccessfulSignInOnlyAndADeclinedOneLeavesNone) {
    // Both answers take the same path up to the completion, so the handle must still be absent
    // after the first frames() call and may differ only after the second.
    for (const bool accept : {true, false}) {
        Fixture f(true, false);
        f.services().acceptSignIn = accept;
        f.device.frames();
        EXPECT_EQ(f.services().signInRequests, 1);
        EXPECT_FALSE(f.device.dm().m_curLeaderboard) << "the completion comes on a later frame";
        f.device.frames();
        EXPECT_EQ(static_cast<bool>(f.device.dm().m_curLeaderboard), accept);
    }
}

TEST(Leaderboard, OnlyAGrowingTotalIsReportedAndAZeroTotalNever) {
    Fixture f(true, true);
    f.device.frames();
    World& w = f.device.session->world();
    // Zero is refused although nothing has been reported yet, so the rule is more than "differs
    // from the last total".
    EXPECT_FALSE(reportGrownTotal(w, 0));
    EXPECT_TRUE(reportGrownTotal(w, 12));
    EXPECT_FALSE(reportGrownTotal(w, 12));
    EXPECT_TRUE(reportGrownTotal(w, 15));
    // The comparison is with the highest total so far: 9 is below 15 and is dropped, just as the
    // repeated 12 was.
    EXPECT_FALSE(reportGrownTotal(w, 9));
    f.device.frames();
    EXPECT_EQ(f.services().reported, (std::vector<long long>{12, 15}));
    EXPECT_EQ(f.boards->boards["leaderboard"]["ann"], 15);
}

TEST(Leaderboard, AnOwnTotalOutsideTheTopIsShownOnItsOwnLineBelowTheList) {
    Fixture f(true, true);
    // The rivals score 100 to 124, so the twentieth row is p5 with 105 and ann's 3 comes after all
    // 25 of them, at rank 26.
    for (int i = 0; i < 25; ++i) f.boards->boards["leaderboard"]["p" + std::to_string(i)] = 100 + i;
    f.boards->boards["leaderboard"]["ann"] = 3;
    f.device.frames();
    f.device.dm().ShowLeaderboard();
    f.device.frames();
    GameObject* window = f.device.session->scene().find(LeaderboardWindow::kName);
    ASSERT_TRUE(window);
    auto* w = window->get<LeaderboardWindow>();
    using Line = LeaderboardWindow::Line;
    const std::vector<Line> lines = w->lines();
    ASSERT_EQ(lines.size(), 21u) << "twenty rows and the own line";
    EXPECT_EQ(lines.front(), (Line{"1. p24 124", false}));
    EXPECT_EQ(lines[19], (Line{"20. p5 105", false}));
    EXPECT_EQ(lines.back(), (Line{"Your rank 26, total 3", true}));
    // A second showing refills the open window rather than stacking another, and lights only
    // what it shows.
    LeaderboardPage lit;
    lit.top = {{1, "zed", 9}, {2, "ann", 3}};
    // The own entry is also in the top list here, so its row is lit in place.
    lit.own = LeaderboardEntry{2, "ann", 3};
    LeaderboardWindow::open(f.device.session->world(), lit);
    EXPECT_EQ(w->lines()[1], (Line{"2. ann 3", true}));
    LeaderboardPage page;
    // With no own entry set, the last line says that no total has been reported.
    page.top = {{1, "zed", 9}};
    EXPECT_EQ(LeaderboardWindow::open(f.device.session->world(), page), w);
    EXPECT_EQ(w->lines(),
              (std::vector<Line>{{"1. zed 9", false}, {"No total reported yet", false}}));
}
