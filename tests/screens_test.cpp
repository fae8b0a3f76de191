// The screens around the board, played headless through taps at world points: the main menu,
// the level select with its pages, the fader behind every view change, the windows and the
// store links.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "persistence/current_page.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_button.hpp"
#include "persistence/level_record.hpp"
#include "persistence/levels_menu.hpp"
#include "persistence/page_view.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/message_tap.hpp"
#include "platform/open_link.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "presentation/anim_end.hpp"
#include "presentation/cam.hpp"
#include "presentation/fade_in_out.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "test_support.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"

namespace hm {
using test::stepUntil;

namespace {

// A view change: one second to black, one back, at 60 frames a second, and a little more.
constexpr int kFadeFrames = 130;

// A session started on the main menu, with a store in memory and a tap that records messages. The
// members are declared in order of dependence, store, session, tap, and so are destroyed the other
// way round, each before what it points to.
struct MenuGame {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;
    std::unique_ptr<MessageTap> tap;

    MenuGame() { start(); }
    void start() {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        s->step();
        s->showMainMenu();
        // The tap is made after the menu is shown, so messages sent while the session was being
        // set up are not in the counts of sent().
        tap = std::make_unique<MessageTap>(s->scene());
        settle(2);
    }
    Scene& scene() const { return s->scene(); }
    World& world() const { return s->world(); }
    long long now() const { return world().frameCount(); }
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    float cameraY() const { return world().camera().position.y; }
    Vec2 where(const std::string& name) const {
        GameObject* o = scene().find(name);
        // A missing object gives a point far away from the views, so a press on a wrong name taps
        // empty space and the test fails on its next expectation instead of on a null pointer.
        return o ? o->position().xy() : Vec2{-1000, -1000};
    }
    void tapAt(Vec2 p, int frames = 20) {
        // The tap is queued for the current frame and takes effect only when settle() steps the
        // session.
        s->headless().tapWorld(now(), p);
        settle(frames);
    }
    void press(const std::string& name, int frames = 20) { tapAt(where(name), frames); }
    // Press, move over `steps` frames, release.
    void swipe(Vec2 from, Vec2 to, int steps = 10) {
        // The whole gesture is queued before any step: down on frame f, moves on f + 1 to f +
        // steps, up on f + steps + 1. With 10 steps that is 12 frames of input, and the 50 frames
        // stepped leave 38 for the page to come to rest.
        const long long f = now();
        const Camera& cam = world().camera();
        s->headless().add({f, PointerEvent::Kind::Down, cam.worldToScreen(from)});
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            s->headless().add(
                {f + i, PointerEvent::Kind::Move, cam.worldToScreen(from + (to - from) * t)});
        }
        s->headless().add({f + steps + 1, PointerEvent::Kind::Up, cam.worldToScreen(to)});
        settle(steps + 40);
    }
    Buttons& buttons() const { return *scene().findWithTag(board::kTagMainCamera)->get<Buttons>(); }
    // Buttons, Drag and Drop must all be enabled; if a fade or a window leaves one of them off,
    // the input counts as off.
    bool inputOn() const {
        GameObject* cam = scene().findWithTag(board::kTagMainCamera);
        return cam->get<Buttons>()->enabled() && cam->get<Drag>()->enabled() &&
               cam->get<Drop>()->enabled();
    }
    GameObject* levelButton(int n) const { return scene().find(std::to_string(n)); }
    // A missing button or one without a trigger area counts as not tappable, so a false here does
    // not by itself prove that the button exists.
    bool tappable(int n) const {
        GameObject* b = levelButton(n);
        return b && !b->triggerAreas().empty() && b->triggerAreas()[0]->enabled();
    }
    bool face(int n, const char* name) const {
        GameObject* b = levelButton(n);
        GameObject* f = b ? b->findDescendant(name) : nullptr;
        // This reads the face's own switch, not whether its parents are shown, so it also answers
        // for buttons on pages out of view.
        return f && f->activeSelf();
    }
    std::string text(const std::string& name) const {
        GameObject* o = scene().find(name);
        auto* t = o ? o->get<TextLabel>() : nullptr;
        // The marker keeps a missing object or label apart from a label whose text is empty.
        return t ? t->text : "<none>";
    }
    // The count runs from the start of the game and is never reset, so tests that look twice
    // compare running totals.
    int sent(const std::string& message) const {
        int n = 0;
        for (const auto& m : tap->sent()) n += m.message == message;
        return n;
    }
    // Level 1 opens on its tutorial; the tests that play it as a plain level skip it first.
    Tutorial* tutorial() const {
        GameObject* t = scene().findWithTag(kTagTutorial);
        return t ? t->get<Tutorial>() : nullptr;
    }
    // A failed ASSERT leaves only the function it stands in, with a bare return. That is why this
    // helper and toLevelSelect() return void, and why the calling test goes on after such a
    // failure.
    void skipTutorial() {
        ASSERT_NE(tutorial(), nullptr);
        ASSERT_TRUE(tutorial()->running());
        scene().send(tutorial()->gameObject(), "SkipTutorial");
    }
    void toLevelSelect() {
        press("playButton1", kFadeFrames);
        ASSERT_EQ(cameraY(), kLevelSelectY);
    }
    int page() const {
        return scene().findWithTag(kTagCurrentPage)->get<CurrentPage>()->currentPage;
    }
    // Writes a record that passes the integrity check, as it is formatted with the session's own
    // key. Call it before toLevelSelect(), so that the record is there when the menu is built.
    void storeSolved(int level, int best) {
        LevelRecord r;
        r.best = best;
        store.setString(levelRecordKey(level),
                        formatLevelRecord(r, level, s->dataManager().integrityKey));
    }
};

TEST(Screens, AFreshProfilePlaysLevelOneFromTheMainMenuBackToTheLevelSelect) {
    MenuGame g;
    EXPECT_EQ(g.cameraY(), kMainMenuY);
    EXPECT_EQ(g.scene().findWithTag(kTagLevelsMenu), nullptr);

    // Five frames are far short of the 60 it takes to reach black, so the camera must still be at
    // the main menu while the input is already off.
    g.press("playButton1", 5);
    EXPECT_EQ(g.cameraY(), kMainMenuY) << "the camera moves only once the screen is dark";
    EXPECT_FALSE(g.inputOn());
    g.settle(kFadeFrames);
    ASSERT_EQ(g.cameraY(), kLevelSelectY);
    EXPECT_TRUE(g.inputOn());
    EXPECT_EQ(g.page(), 0);
    EXPECT_EQ(g.text("Score"), "0");
    EXPECT_EQ(g.sent("SendScore"), 0) << "a total of 0 is not reported";
    EXPECT_TRUE(g.tappable(1));
    EXPECT_TRUE(g.face(1, "UnLocked"));
    EXPECT_FALSE(g.tappable(4));
    EXPECT_TRUE(g.face(4, "Locked"));

    g.tapAt(g.where("1"), 5);
    EXPECT_EQ(g.sent("LoadLevel"), 1);
    ASSERT_NE(g.scene().findWithTag(board::kTagLevel), nullptr) << "the board is built at once";
    g.settle(kFadeFrames);
    ASSERT_EQ(g.cameraY(), kGameY);
    EXPECT_EQ(g.scene().findWithTag(kTagLevelsMenu), nullptr) << "the level select is removed";
    g.skipTutorial();
    EXPECT_TRUE(g.inputOn());

    // The level is solved with its own first reference solution, so the score expected at the end
    // comes from the level file and not from a number written here.
    const LevelDescription level = loadLevelFile(levelFilePath(g.s->dataDir(), 1)).value();
    DataManager& dm = g.s->dataManager();
    dm.DeleteAll();
    // The text must be in place before OpenVersion(), which builds the modules from it.
    // DeleteAll() comes first so that nothing already on the board mixes with the solution.
    dm.strToLoad = level.solutions.at(0).text;
    dm.currentVersion = 1;
    dm.OpenVersion();
    g.settle(5);
    g.press("Play1_icon", 1);
    // stepUntil() gives a negative number when the condition does not come true within the limit,
    // here 7200 frames or two minutes at 60 frames a second.
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return runState(g.world()).complete; }, 60 * 120),
              0);
    g.settle(40);
    g.press("OK", 1);
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return g.cameraY() == kLevelSelectY; }, 60 * 20),
              0);
    // The camera moves at the darkest point, so half of the fade is still to come when the wait
    // above ends; the input returns only after it.
    g.settle(kFadeFrames);
    EXPECT_TRUE(g.inputOn());
    EXPECT_EQ(g.scene().findWithTag(board::kTagLevel), nullptr);
    const int score = level.solutions.at(0).score.value();
    EXPECT_TRUE(g.face(1, "Solved"));
    EXPECT_EQ(g.levelButton(1)->findDescendant("LvlScore")->get<TextLabel>()->text,
              std::to_string(score));
    EXPECT_EQ(g.text("Score"), std::to_string(score));
    // The first visit reported nothing as its total was 0, so this one message belongs to the
    // return with a score.
    EXPECT_EQ(g.sent("SendScore"), 1);
    EXPECT_EQ(DataManager::lastScore(g.world()), score);
}

TEST(Screens, UnlockingCountsOnlyVerifiedRecordsAndATamperedOneRestartsTheTotal) {
    MenuGame g;
    g.storeSolved(1, 3);
    g.storeSolved(2, 5);
    g.storeSolved(3, 4);
    // Level 2's best raised by hand: its integrity value no longer matches.
    std::string forged = *g.store.getString(levelRecordKey(2));
    // The record's text begins with the best score, so this turns level 2's 5 into a 9 and leaves
    // the integrity value made for the 5.
    forged[0] = '9';
    g.store.setString(levelRecordKey(2), forged);
    g.toLevelSelect();
    EXPECT_TRUE(g.face(2, "Solved"));
    EXPECT_EQ(g.levelButton(2)->findDescendant("LvlScore")->get<TextLabel>()->text, "9");
    EXPECT_EQ(g.text("Score"), "4") << "level 1's 3 is dropped at level 2; level 3 adds 4";
    auto* menu = g.scene().findWithTag(kTagLevelsMenu)->get<LevelsMenu>();
    // Levels 1 and 3 count. Level 2 still shows its face and its 9, but it adds nothing to the
    // number that unlocks further levels.
    EXPECT_EQ(menu->SolvedLevelsCounter, 2);
    for (GameObject* b : g.scene().findAllWithTag(kTagLevelButton)) {
        const auto* lb = b->get<LevelButton>();
        const bool solved = lb->Level <= 3;
        // A level can be tapped if it has a record, even the tampered one, or if it needs no more
        // than the two verified levels. Counting level 2 as well would wrongly open levels that
        // need three.
        EXPECT_EQ(g.tappable(lb->Level), solved || lb->LevelsToOpen <= 2) << "level " << lb->Level;
    }
}

TEST(Screens, ASwipeTurnsThePageAndOpensNothingAndTheMenuReopensThere) {
    MenuGame g;
    g.toLevelSelect();
    // From level 2 to where level 1 stood: the finger ends over a level button, but it moved.
    g.swipe(g.where("2"), g.where("1"));
    EXPECT_EQ(g.sent("LoadLevel"), 0);
    EXPECT_EQ(g.cameraY(), kLevelSelectY);
    // The finger moved left, which brings in the next page; pages count from 0, so 1 is the second
    // one, with levels 21 to 40.
    EXPECT_EQ(g.page(), 1) << "a swipe of a fifth of a page turns it";
    EXPECT_EQ(g.sent("PartChangePlay"), 1);
    // A short drag springs back.
    g.swipe(g.where("21"), g.where("21") + Vec2{-1.0f, 0});
    EXPECT_EQ(g.page(), 1);
    EXPECT_EQ(g.sent("LoadLevel"), 0);
    auto* pages = g.scene().findWithTag(kTagPageView)->get<PageView>();
    // Pages lie 12 units apart and their parent moves the other way: page index 1 puts it at -12,
    // and index 3 in the next test at -36.
    EXPECT_FLOAT_EQ(g.scene().find("Pages")->localPosition().x, -12.0f) << "snapped to the page";
    (void)pages;

    g.press("ExitToMainMenu", kFadeFrames);
    ASSERT_EQ(g.cameraY(), kMainMenuY);
    EXPECT_EQ(g.scene().findWithTag(kTagLevelsMenu), nullptr);
    // Leaving removed the level select, so this builds a new one. The page number has to come from
    // outside the menu for it to open on page 2 again.
    g.toLevelSelect();
    g.settle(2);
    EXPECT_FLOAT_EQ(g.scene().find("Pages")->localPosition().x, -12.0f) << "reopens on page 2";
}

TEST(Screens, HoldingAPageMarkerGlidesThereOnce) {
    MenuGame g;
    g.toLevelSelect();
    std::vector<GameObject*> markers;
    // Other buttons carry the same tag, so the name picks out the markers. The test takes them in
    // page order: markers[3] must lead to page index 3.
    for (GameObject* o : g.scene().findAllWithTag(board::kTagButton))
        if (o->name() == "page") markers.push_back(o);
    ASSERT_EQ(markers.size(), 7u);
    const Camera& cam = g.world().camera();
    // Press and release at one point, the given number of frames apart, then 30 more frames for
    // the glide to finish.
    auto hold = [&](GameObject* marker, int frames) {
        const long long f = g.now();
        const Vec2 p = cam.worldToScreen(marker->position().xy());
        g.s->headless().add({f, PointerEvent::Kind::Down, p});
        g.s->headless().add({f + frames, PointerEvent::Kind::Up, p});
        g.settle(frames + 30);
    };
    hold(markers[0], 30);
    EXPECT_EQ(g.sent("GlideTo"), 0) << "the page already shown";
    hold(markers[3], 30);
    // The marker was held for 30 frames, yet the message went out once: a hold must not send it
    // again on each frame.
    EXPECT_EQ(g.sent("GlideTo"), 1);
    EXPECT_EQ(g.page(), 3);
    EXPECT_FLOAT_EQ(g.scene().find("Pages")->localPosition().x, -36.0f);
    EXPECT_EQ(g.sent("LoadLevel"), 0);
}

struct LevelCase {
    int level;
    bool phaseLocked;
    bool copyPaste;
};

TEST(Screens, ALevelButtonSetsThePhaseLockAndCopyPasteByLevel) {
    // The cases sit on both sides of each limit: the phase lock is on at 19 and off from 20, and
    // the copy and paste menu is off at 46 and on from 47.
    for (const LevelCase c : {LevelCase{19, true, false}, LevelCase{20, false, false},
                              LevelCase{46, false, false}, LevelCase{47, false, true}}) {
        MenuGame g;
        // The page is chosen before the menu is built, so that the button is in view when it is
        // tapped: level 47 gives 46 / 20 = 2, the third page.
        g.scene().findWithTag(kTagCurrentPage)->get<CurrentPage>()->currentPage =
            (c.level - 1) / 20;
        g.toLevelSelect();
        g.settle(2);
        g.scene().send(*g.levelButton(c.level), "OpenLevel");  // as if enough were solved
        g.tapAt(g.where(std::to_string(c.level)), kFadeFrames);
        // Level 20's tutorial opens the phase-mode tip as soon as the level has faded in.
        ASSERT_EQ(g.cameraY(), c.level == 20 ? kWindowsY : kGameY) << c.level;
        EXPECT_EQ(DataManager::currentLevel(g.world()), c.level);
        GameObject* locker = g.scene().findWithTag(board::kTagUnitMenu)->findDescendant("locker");
        EXPECT_EQ(locker->activeSelf(), c.phaseLocked) << c.level;
        EXPECT_EQ(g.scene().get(g.buttons().CopyPasteMenu)->activeSelf(), c.copyPaste) << c.level;
    }
}

TEST(Screens, NoTapGetsThroughDuringAFade) {
    MenuGame g;
    g.press("playButton1", 3);
    ASSERT_FALSE(g.inputOn());
    // The options button is tapped twice while the screen darkens, at different moments of the
    // fade; neither tap may open the window, then or later.
    g.press("mOptions", 3);
    g.s->headless().tapWorld(g.now(), g.where("mOptions"));
    g.settle(10);
    EXPECT_EQ(g.sent("ShowTip"), 0);
    g.settle(kFadeFrames);
    ASSERT_EQ(g.cameraY(), kLevelSelectY);
    // A tap on a level button while the screen darkens towards the game is ignored too.
    g.tapAt(g.where("1"), 3);
    ASSERT_FALSE(g.inputOn());
    g.tapAt(g.where("2"), 3);
    g.swipe(g.where("2"), g.where("1"), 4);
    // The one message is from the tap on level 1 that began the fade. The tap on level 2 and the
    // swipe after it came with the input off and add none.
    EXPECT_EQ(g.sent("LoadLevel"), 1);
    g.settle(kFadeFrames);
    ASSERT_EQ(g.cameraY(), kGameY);
    EXPECT_EQ(DataManager::currentLevel(g.world()), 1);
    ASSERT_NE(g.tutorial(), nullptr);
    EXPECT_TRUE(g.tutorial()->running()) << "the end of the fade hands the input to the tutorial";
}

TEST(Screens, TheFaderDarkensMovesTheCameraOnceAndClearsOnScaledTime) {
    MenuGame g;
    g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "MoveToPos",
                   std::string("LevelSelect"));
    auto* fader = g.scene().find("Fader")->get<FadeInOut>();
    auto* sr = g.scene().find("Fader")->get<SpriteRenderer>();
    std::vector<float> seen;
    int goes = 0;
    for (int i = 0; i < 7; ++i) {
        // The world is stepped by hand in quarter seconds. These are exact in binary, so the
        // opacities can be compared without a tolerance.
        g.world().step(0.25f);
        seen.push_back(sr->opacity);
        // The tap also recorded the MoveToPos that the test sent itself, so one is taken off to
        // leave those sent by the fade.
        if (i == 3) goes = g.sent("MoveToPos") - 1;
    }
    // The fourth step reaches full black, moves the camera and starts clearing within the same
    // frame, which is why 0.75 appears twice and 1 is not seen.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(goes, 1) << "Go once, on the fourth frame";
    EXPECT_FALSE(fader->gameObject().activeSelf());
    EXPECT_TRUE(g.inputOn());
    EXPECT_EQ(g.cameraY(), kLevelSelectY);
}

TEST(Screens, ExitDuringARunStopsSavesNoScoreAndReturnsToTheLevelSelect) {
    MenuGame g;
    g.toLevelSelect();
    g.tapAt(g.where("1"), kFadeFrames);
    ASSERT_EQ(g.cameraY(), kGameY);
    g.skipTutorial();
    const LevelDescription level = loadLevelFile(levelFilePath(g.s->dataDir(), 1)).value();
    DataManager& dm = g.s->dataManager();
    dm.strToLoad = level.solutions.at(0).text;
    dm.OpenVersion();
    g.settle(3);
    g.press("Play1_icon", 10);
    ASSERT_TRUE(runState(g.world()).onTest);
    g.press("Options", 3);
    ASSERT_EQ(g.cameraY(), kWindowsY);
    {
        auto* c = g.scene().findWithTag(board::kTagMainCamera)->get<Cam>();
        // The button pressed and the window it opens are both called "Options", so the window is
        // found through the camera's reference and not by name.
        EXPECT_EQ(g.scene().get(c->go)->name(), "Options");
    }
    g.press("Exit", kFadeFrames + 30);
    EXPECT_EQ(g.cameraY(), kLevelSelectY);
    EXPECT_FALSE(runState(g.world()).onTest);
    EXPECT_EQ(g.scene().findWithTag(board::kTagLevel), nullptr);
    EXPECT_EQ(g.scene().findWithTag(kTagOptions), nullptr);
    // Leaving does write a record, but one holding the value for no score, so the level does not
    // become solved by an interrupted run.
    EXPECT_EQ(parseLevelRecord(*g.store.getString(levelRecordKey(1))).record.best, kNoScore);
    bool saved99 = false;
    for (const auto& m : g.tap->sent())
        if (m.message == "SaveLevel") saved99 = argInt(m.arg) == kNoScore;
    EXPECT_TRUE(saved99);
    EXPECT_TRUE(g.inputOn());
}

TEST(Screens, EveryWindowOpensInTheWindowsBandAndClosesBackToItsView) {
    struct Case {
        const char* arg;
        const char* window;
        const char* close;
        float backTo;
    };
    // The view returned to depends on the window, not on where the camera was: the first case
    // opens from the main menu and still closes to the game, and the last opens from the game and
    // closes to the main menu.
    const Case cases[] = {
        {"PushPull", "PushPullTip", "CloseTip", kGameY},
        {"Mover", "MoverTip", "CloseTip", kGameY},
        {"Switcher", "SwitcherTip", "CloseTip", kGameY},
        {"Rotator", "RotatorTip", "CloseTip", kGameY},
        {"Spinner", "SpinnerTip", "CloseTip", kGameY},
        {"Combiner", "CombinerTip", "CloseTip", kGameY},
        {"MovingModules", "MovingModules", "CloseTip", kGameY},
        {"SpeedPlayTip", "SpeedPlayTip", "CloseTip", kGameY},
        {"pModeTip", "pModeTip", "CloseTip", kGameY},
        {"UnitBTip", "UnitBTip", "CloseTip", kGameY},
        {"Level26Tip", "Level26Tip", "CloseTip", kGameY},
        {"Options", "Options", "CloseOptions", kGameY},
        {"mOptions", "mOptions", "ClosemOptions", kMainMenuY},
    };
    MenuGame g;
    GameObject& cam = *g.scene().findWithTag(board::kTagMainCamera);
    for (const Case& c : cases) {
        g.scene().send(cam, "ShowTip", std::string(c.arg));
        g.settle(2);
        ASSERT_EQ(g.cameraY(), kWindowsY) << c.arg;
        // Found through the camera: a control may share the window's name.
        GameObject* w = g.scene().get(cam.get<Cam>()->go);
        ASSERT_NE(w, nullptr) << c.arg;
        EXPECT_EQ(w->name(), c.window);
        // The reference is taken while the window exists. After closing, looking it up gives null
        // if the object is gone, where the plain pointer could no longer be used.
        const ObjectRef shown = w->ref();
        EXPECT_EQ(w->position().xy(), (Vec2{6.0f, kWindowsY}));
        EXPECT_GE(w->getAll<TextLabel>().size() + w->children().size(), 3u);
        // The close button is searched for below this window, so a control of the same name
        // elsewhere in the scene cannot be tapped by mistake.
        g.tapAt(w->findDescendant(c.close)->position().xy(), 3);
        EXPECT_EQ(g.cameraY(), c.backTo) << c.arg;
        EXPECT_EQ(g.scene().get(shown), nullptr) << c.arg;
    }
}

TEST(Screens, StoreLinksComeFromCheckedSettingsAndOpenThroughThePlatform) {
    MenuGame g;
    g.press("MoreGames", 2);
    g.press("Like", 2);
    // This is a reference to the live list, so the last expectation also sees what the later
    // presses add to it.
    const auto& requests = g.world().state<LinkService>().requests;
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "https://play.google.com/store/search?q=pub:Hexmachina%20Games&c=apps");
    EXPECT_EQ(requests[1], "https://play.google.com/store/apps/details?id=com.hexmachina.game");
    // Both settings are changed after the first links were opened, so the pattern has to be
    // checked at each press and not just once at the start.
    g.buttons().appId = "com.x; rm -rf ~";
    g.buttons().publisherName = "a&b";
    g.press("MoreGames", 2);
    g.press("Like", 2);
    EXPECT_EQ(requests.size(), 2u) << "a setting outside the pattern opens nothing";
}

TEST(StoreLinks, OnlyPlainNamesAndDottedIdsPass) {
    struct Case {
        const char* text;
        bool publisher, appId;
    };
    // A publisher name may hold inner spaces, dots and hyphens, but may not be empty or start with
    // a space. An application id needs at least two parts joined by single dots, does not start
    // with a digit and takes no hyphen.
    for (const Case c :
         {Case{"Hexmachina Games", true, false}, Case{"com.hexmachina.game", true, true},
          Case{"", false, false}, Case{" lead", false, false}, Case{"a&b", false, false},
          Case{"com..game", true, false}, Case{"1com.game", true, false},
          Case{"com.game\n", false, false}, Case{"com", true, false}, Case{"x\"y", false, false},
          Case{"com.ga-me", true, false}}) {
        // An empty link is the sign of refusal, so a case passes when a link comes out exactly
        // where the table allows one.
        EXPECT_EQ(!publisherSearchLink(c.text).empty(), c.publisher) << c.text;
        EXPECT_EQ(!appDetailsLink(c.text).empty(), c.appId) << c.text;
    }
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST(Screens, TheCloudButtonShowsWhileACopyWaits) {
    MenuGame g;
    g.toLevelSelect();
    GameObject* menu = g.scene().findWithTag(kTagLevelsMenu);
    GameObject* cloud = menu->findDescendant("CloudDownload");
    EXPECT_FALSE(cloud->activeSelf());
    g.scene().send(*menu, "ShowCloudDownload");
    EXPECT_TRUE(cloud->activeSelf()) << "a copy arriving while the menu is shown";
    g.press("ExitToMainMenu", kFadeFrames);
    // The flag is stored while no level select exists, so the next menu has to find it while being
    // built and not through the message used above.
    g.store.setInt(cloudArrivalFlagKey(57), 1);
    g.toLevelSelect();
    // The menu is looked up again, because the earlier one was removed on the way to the main menu
    // and the pointers to it and its button are no longer valid.
    EXPECT_TRUE(
        g.scene().findWithTag(kTagLevelsMenu)->findDescendant("CloudDownload")->activeSelf());
}

TEST(Screens, ALevelTapLeavesAPressFeedbackThatRemovesItself) {
    MenuGame g;
    g.toLevelSelect();
    g.tapAt(g.where("1"), 3);
    GameObject* burst = g.scene().find("LevelClickAnim");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->position().xy(), g.where("1"));
    // At 43 frames after the tap the screen is not yet black and the level select still stands, so
    // the feedback has removed itself and did not go with the menu.
    g.settle(40);
    EXPECT_EQ(g.scene().find("LevelClickAnim"), nullptr);
}

TEST(SmallBehaviours, QuarterTurnsColliderSwitchAndLine) {
    MenuGame g;
    // Every draw of four over many activations: 90, 180, 270 or the rotation kept (here 45).
    std::set<int> angles;
    GameObject& spun = g.scene().instantiate(Template{"spun", [](GameObject& o) {
                                                          o.setLocalRotation(45);
                                                          o.add<SpriteRNDRot>();
                                                      }});
    // The draw happens on activation, hence the switch off and on, and the angle goes back to 45
    // so that a kept rotation can be told from a drawn one. With four equal outcomes, 200 rounds
    // practically never miss one.
    for (int i = 0; i < 200; ++i) {
        spun.setLocalRotation(45);
        spun.setActive(false);
        spun.setActive(true);
        angles.insert(static_cast<int>(spun.localRotation()));
    }
    EXPECT_EQ(angles, (std::set<int>{45, 90, 180, 270}));

    GameObject& areas = g.scene().instantiate(Template{"areas", [](GameObject& o) {
                                                           // Three areas, because the component turns on just
                                                           // the first two; the third shows that it stops
                                                           // there.
                                                           for (int i = 0; i < 3; ++i)
                                                               o.add<TriggerArea>().setCircle(0.5f);
                                                           // The object is made inactive before the component
                                                           // is added, so its first activation is the one
                                                           // further down, after the areas have been switched
                                                           // off.
                                                           o.setActive(false);
                                                           o.add<OnEnableColliderON>();
                                                       }});
    for (TriggerArea* a : areas.triggerAreas()) a->setEnabled(false);
    areas.setActive(true);
    EXPECT_TRUE(areas.triggerAreas()[0]->enabled());
    EXPECT_TRUE(areas.triggerAreas()[1]->enabled());
    EXPECT_FALSE(areas.triggerAreas()[2]->enabled());

    GameObject& circle =
        g.scene().instantiate(Template{"circle", [](GameObject& o) { o.setActive(false); }});
    GameObject& switched = g.scene().instantiate(Template{"switched", [&](GameObject& o) {
                                                              o.setActive(false);
                                                              o.add<OnSwitch>().SwitchAnimCircle =
                                                                  circle.ref();
                                                          }});
    switched.setActive(true);
    EXPECT_TRUE(circle.activeSelf()) << "showing the switch shows its circle";

    GameObject& a = g.scene().instantiate(Template{"a", [](GameObject&) {}}, {1, 2, 0});
    GameObject& b = g.scene().instantiate(Template{"b", [](GameObject&) {}}, {4, 6, 0});
    GameObject& line = g.scene().instantiate(Template{"line",
                                                      [&](GameObject& o) {
                                                          o.add<LineRenderer>();
                                                          auto& l = o.add<LinRend>();
                                                          l.marker1 = a.ref();
                                                          l.marker2 = b.ref();
                                                      }},
                                             {1, 1, 0});
    // The marker moves after the line was made, so the points are right only if the line follows
    // its markers on the next frame.
    b.setPosition({5, 7, 0});
    g.settle(1);
    auto* lr = line.get<LineRenderer>();
    // The points are relative to the line's own place at (1, 1), which is added back: marker2 at
    // (5, 7) is stored as (4, 6), and marker1 at (1, 2) as (0, 1).
    EXPECT_EQ((lr->points[0].xy() + Vec2{1, 1}), (Vec2{5, 7})) << "point 0 at marker2";
    EXPECT_EQ((lr->points[1].xy() + Vec2{1, 1}), (Vec2{1, 2})) << "point 1 at marker1";
}

TEST(Screens, TheReplayNamesTheViewItEndsOn) {
    MenuGame g;
    EXPECT_EQ(currentViewName(g.world()), "MainMenu");
    g.toLevelSelect();
    EXPECT_EQ(currentViewName(g.world()), "LevelSelect");
    g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "ShowTip",
                   std::string("Rotator"));
    // No frame is stepped after the message: a window opens at once, without the fade that moves
    // between the views. The name given is the window's own, not the argument that opened it.
    EXPECT_EQ(currentViewName(g.world()), "RotatorTip");
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST(Screens, AReplayFromTheMainMenuSolvesLevelOneThroughThePaletteAndComesBack) {
    MenuGame g;
    std::ifstream in(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR).parent_path() / "scripts" /
                     "menu_to_level1.txt");
    std::stringstream text;
    text << in.rdbuf();
    const ParsedReplay parsed = parseReplayScript(text.str());
    ASSERT_FALSE(parsed.error);
    HeadlessReplayInput input(g.s->headless(), g.world());
    // The script drives the same session as the helpers, so the views, the faces and the store can
    // be read through g once it ends.
    const ReplayResult result = runReplay(*g.s, input, parsed.script);
    ASSERT_FALSE(result.error) << result.error->text();
    EXPECT_EQ(currentViewName(g.world()), "LevelSelect");
    EXPECT_TRUE(g.face(1, "Solved"));
    const ParsedRecord record = parseLevelRecord(*g.store.getString(levelRecordKey(1)));
    EXPECT_NE(record.record.best, kNoScore);
    // Level 1 is the only one solved in this fresh profile, so the total and the number on its
    // button must both equal the stored best.
    EXPECT_EQ(g.text("Score"), std::to_string(record.record.best));
    EXPECT_EQ(g.levelButton(1)->findDescendant("LvlScore")->get<TextLabel>()->text,
              std::to_string(record.record.best));
}

}  // namespace
}  // namespace hm
