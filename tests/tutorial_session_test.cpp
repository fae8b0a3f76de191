/*
 * Plays the tutorials through a headless session, from the main menu to the level select and into
 * a level. Input is queued as pointer events stamped with the world's frame count and takes effect
 * only as the session is stepped, so a helper queues first and then steps. Results are read back
 * from the scene: the tutorial by its tag, the input handlers as components of the main camera.
 * Targets are looked up by name at the moment of the call, so a panel must be in place before
 * something on it is pressed. The last test drives a session directly, to open levels without the
 * fade.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_names.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "persistence/level_record.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/physics.hpp"
#include "presentation/cam.hpp"
#include "test_support.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"

using namespace hm;
using namespace hm::test;

// The tutorials in the whole game: opened from the level select, they start when the fade-in
// ends, take the input from the normal handlers, and give it back or go with the level.

namespace {

constexpr int kFadeFrames = 130;

struct Game {
    // Declared before the session, which keeps working with a pointer to it: members are destroyed
    // in reverse order, so the store outlives its user.
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s = std::make_unique<GameSession>(std::filesystem::path{}, &store);

    Game() {
        s->step();
        s->showMainMenu();
        settle(2);
        // The wait covers the fade, so that a new Game stands on the level select, ready for
        // openLevel.
        press("playButton1", kFadeFrames);
    }
    Scene& scene() const { return s->scene(); }
    World& world() const { return s->world(); }
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    // The object must exist, as the result of find is used unchecked; tests assert its presence
    // first where that is itself in question.
    Vec2 where(const std::string& name) const { return scene().find(name)->position().xy(); }
    void tapAt(Vec2 p, int frames = 20) {
        s->headless().tapWorld(world().frameCount(), p);
        settle(frames);
    }
    void press(const std::string& name, int frames = 20) { tapAt(where(name), frames); }
    // A drag takes twelve frames: down at f, moves at f + 1 to f + 10, up at f + 11. The 40 frames
    // stepped afterwards play it and leave about 28 for the drop to show its effect. All points
    // are converted with the camera as it is at the start, so the view must hold still meanwhile.
    void drag(Vec2 from, Vec2 to) {
        const long long f = world().frameCount();
        const Camera& cam = world().camera();
        s->headless().add({f, PointerEvent::Kind::Down, cam.worldToScreen(from)});
        // Dividing by 10.0f keeps the fraction: from x = 0 to x = 5, step 3 lies at 1.5 and step
        // 10 exactly on the target.
        for (int i = 1; i <= 10; ++i)
            s->headless().add({f + i, PointerEvent::Kind::Move,
                               cam.worldToScreen(from + (to - from) * (i / 10.0f))});
        s->headless().add({f + 11, PointerEvent::Kind::Up, cam.worldToScreen(to)});
        settle(40);
    }
    // The level's button is named by its number, so the level select must be showing. On return
    // the fade is over and a tutorial, if the level has one, has started.
    void openLevel(int n) { press(std::to_string(n), kFadeFrames); }
    // A tutorial that is marked destroyed but still found by its tag counts as gone.
    Tutorial* tutorial() const {
        GameObject* t = scene().findWithTag(kTagTutorial);
        return t && !t->isDestroyed() ? t->get<Tutorial>() : nullptr;
    }
    // Looked up anew on each call, since the same checks are made in a level and back on the level
    // select.
    GameObject& camera() const { return *scene().findWithTag(board::kTagMainCamera); }
    bool dragOn() const { return camera().get<Drag>()->enabled(); }
    bool dropOn() const { return camera().get<Drop>()->enabled(); }
    bool buttonsOn() const { return camera().get<Buttons>()->enabled(); }
    int modules() const { return static_cast<int>(scene().countWithTag(board::kTagUnit)); }
};

TEST(TutorialInGame, TheFadeInStartsItWithOnlyPlacingOnAndALockedCellTakesNoModule) {
    Game g;
    g.openLevel(1);
    ASSERT_NE(g.tutorial(), nullptr);
    EXPECT_TRUE(g.tutorial()->running());
    EXPECT_TRUE(g.tutorial()->hintShown("placePP1"));
    EXPECT_FALSE(g.dragOn());
    EXPECT_TRUE(g.dropOn());
    EXPECT_FALSE(g.buttonsOn());

    // Anchor marker1 of level 1 is [1, 6]: a pusher let go there finds no cell and goes.
    g.drag(g.where("PushPull_icon"), at(1, 6));
    EXPECT_EQ(g.modules(), 0);
    EXPECT_EQ(g.tutorial()->part, 0);
    EXPECT_FALSE(g.tutorial()->hintShown("placePP1"));
    // The drag already ran about 28 frames past the release, with the hint still hidden; these
    // bring it to about 128.
    g.settle(100);
    ASSERT_TRUE(g.tutorial()->hintShown("placePP1")) << "back two seconds after the release";
    g.drag(g.where("PushPull_icon"), g.where("placePP1"));
    EXPECT_EQ(g.modules(), 1);
    EXPECT_EQ(g.tutorial()->part, 3);
    EXPECT_FALSE(g.dropOn()) << "one pusher is all this lesson places";
}

TEST(TutorialInGame, ExitSavesNoResultAndReopeningTheLevelStartsTheTutorialAgain) {
    Game g;
    g.openLevel(1);
    g.drag(g.where("PushPull_icon"), g.where("placePP1"));
    ASSERT_EQ(g.tutorial()->part, 3);
    // MENU sits on the play panel, which the module panel has pushed away: back to it first.
    g.press("Quest_icon");
    g.press("CloseTip");
    g.press("OK_icon");
    ASSERT_EQ(g.tutorial()->part, 6);
    g.press("Options", 5);
    ASSERT_EQ(currentViewName(g.world()), "Options");
    g.press("Exit", kFadeFrames + 30);
    EXPECT_EQ(currentViewName(g.world()), "LevelSelect");
    // Read from the store handed to the session, so a result written on the way out would show
    // here.
    EXPECT_EQ(parseLevelRecord(g.store.getString(levelRecordKey(1), "")).record.best, kNoScore);
    EXPECT_EQ(g.tutorial(), nullptr) << "the tutorial goes with the level";
    EXPECT_TRUE(g.buttonsOn()) << "the level select takes taps";

    g.openLevel(1);
    ASSERT_NE(g.tutorial(), nullptr);
    EXPECT_TRUE(g.tutorial()->running());
    EXPECT_EQ(g.tutorial()->part, 0);
    EXPECT_TRUE(g.tutorial()->hintShown("placePP1"));
    EXPECT_EQ(g.modules(), 0);
    EXPECT_FALSE(g.buttonsOn());
}

TEST(TutorialInGame, SkipTutorialGivesTheHandlersBackAndLeavesTheBoard) {
    Game g;
    g.openLevel(2);
    g.drag(g.where("PushPull_icon"), g.where("placePP1"));
    for (const char* c : {"RotateRight_icon", "RP_icon", "OK_icon"}) g.press(c);
    ASSERT_EQ(g.tutorial()->part, 6);
    g.press("Options", 5);
    // Must stop the test on failure, because press would go on to use the missing object.
    ASSERT_NE(g.scene().find("SkipTutorial"), nullptr);
    g.press("SkipTutorial", 10);
    EXPECT_EQ(currentViewName(g.world()), "Game");
    // Unlike after Exit, the tutorial object is still in the scene once skipped, only ended.
    EXPECT_TRUE(g.tutorial()->ended());
    EXPECT_TRUE(g.dragOn());
    EXPECT_TRUE(g.dropOn());
    EXPECT_TRUE(g.buttonsOn());
    EXPECT_EQ(g.modules(), 1);
    // Every anchor's cell takes a module again.
    for (LevelCell c : {LevelCell{1, 5}, LevelCell{1, 6}, LevelCell{0, 6}})
        EXPECT_NE(g.world().physics().overlapPoint(at(c.k, c.j), board::kGridMask), nullptr)
            << c.k << "," << c.j;
    // The options window of the skipped tutorial's level offers no skip any more.
    g.press("Options", 5);
    EXPECT_EQ(g.scene().find("SkipTutorial"), nullptr);
}

TEST(TutorialInGame, ALevelWithoutATutorialOffersNoSkip) {
    Game g;
    g.openLevel(3);
    EXPECT_EQ(g.tutorial(), nullptr);
    EXPECT_TRUE(g.buttonsOn());
    g.press("Options", 5);
    ASSERT_EQ(currentViewName(g.world()), "Options");
    EXPECT_EQ(g.scene().find("SkipTutorial"), nullptr);
}

// The window's and the replay's --level open a level without the level select's fade-in, whose
// end starts the tutorial: opened that way the level leads with its tutorial all the same.
TEST(TutorialInGame, ALevelOpenedStraightAwayStartsItsTutorialAsItsButtonDoes) {
    MemorySettingsStore store;
    GameSession s(std::filesystem::path{}, &store);
    s.step();
    // Fetches the tutorial afresh each time, because a pointer kept across the openings below
    // would belong to an earlier level.
    auto leading = [&s]() -> Tutorial* {
        GameObject* t = s.scene().findWithTag(kTagTutorial);
        return t ? t->get<Tutorial>() : nullptr;
    };
    ASSERT_TRUE(s.openLevel(1));
    s.step();
    ASSERT_NE(leading(), nullptr);
    EXPECT_FALSE(leading()->started()) << "a plain opening leaves it to the fade-in";

    // No step follows this call, so the checks below require the tutorial to be running as soon as
    // it returns.
    ASSERT_TRUE(s.openLevelWithTutorial(1));
    ASSERT_NE(leading(), nullptr);
    EXPECT_TRUE(leading()->running());
    EXPECT_TRUE(leading()->hintShown("placePP1"));
    GameObject& cam = *s.scene().findWithTag(board::kTagMainCamera);
    EXPECT_FALSE(cam.get<Buttons>()->enabled()) << "the script holds the input";
    EXPECT_FALSE(cam.get<Drag>()->enabled());

    ASSERT_TRUE(s.openLevelWithTutorial(3)) << "a level without a tutorial opens as it is";
    EXPECT_EQ(leading(), nullptr);
    EXPECT_FALSE(s.openLevelWithTutorial(122));
}

}  // namespace
