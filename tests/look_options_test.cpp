// The options windows' look controls (the colour-blind look and the UI scale), the windows'
// growth with the scale, and the results panel's control that saves the solved run as a GIF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "band_support.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/run_gif_seam.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/run_gif_control.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/options_window.hpp"

using namespace hm;
using namespace hm::test;

namespace {

namespace fs = std::filesystem;

// A session with one of the options windows open in the window band and the camera on it.
struct WindowRig {
    std::unique_ptr<GameSession> session;
    // A handle rather than a pointer: root() looks the window up in the scene on each call and
    // dereferences the result, so the window must still exist whenever a helper is used.
    ObjectRef window;

    // The session is handed the address of the caller's store, so a test declares the store before
    // the rig; destruction in reverse order then ends the session first.
    WindowRig(SettingsStore& store, const std::string& name = "Options") {
        session = std::make_unique<GameSession>(fs::path{}, &store);
        session->world().camera().position = {6.0f, kWindowsY, -10.0f};
        window =
            session->scene().instantiate(optionsWindowTemplate(name), kWindowBandPosition).ref();
        // One frame runs before the caller reads a label or scale, so a test sees the window after
        // its first step, not as freshly instantiated.
        session->step();
    }
    World& world() { return session->world(); }
    GameObject& root() { return *session->scene().get(window); }
    // A missing part is reported as a failure and the root stands in for it, so the test carries
    // on to its other checks instead of dereferencing null.
    GameObject& part(const std::string& name) {
        GameObject* o = root().findDescendant(name);
        EXPECT_TRUE(o) << name;
        return o ? *o : root();
    }
    // The text may sit on a descendant named "Label" or on the part itself, and the descendant
    // wins. With no TextLabel the result is an empty string, which then fails the caller's
    // comparison.
    std::string label(const std::string& name) {
        GameObject& o = part(name);
        GameObject* l = o.findDescendant("Label");
        auto* t = (l ? l : &o)->get<TextLabel>();
        return t ? t->text : "";
    }
    // Aims at the part's current world position, so it follows a window that has been rescaled,
    // and books the tap for the current frame. The three steps let the press and its effects run
    // before the caller checks anything.
    void tap(const std::string& name) {
        session->headless().tapWorld(world().frameCount(), part(name).position().xy());
        for (int i = 0; i < 3; ++i) session->step();
    }
};

TEST(LookOptions, TheColourBlindSwitchAppliesAtOnceAndIsStoredInBothWindows) {
    for (const char* name : {"Options", "mOptions"}) {
        SCOPED_TRACE(name);
        MemorySettingsStore store;
        WindowRig rig(store, name);
        EXPECT_FALSE(colourBlindLook(rig.world()));
        EXPECT_EQ(rig.label("ColourBlindLook"), "OFF");
        rig.tap("ColourBlindLook");
        EXPECT_TRUE(colourBlindLook(rig.world()));
        // The fallback of -1 tells a record that was never written from a stored 0 or 1, so this
        // proves the tap wrote to the store.
        EXPECT_EQ(store.getInt(kColourBlindLookKey, -1), 1);
        EXPECT_EQ(rig.label("ColourBlindLook"), "ON");
        // A game started later on the same records opens in the look chosen.
        GameSession later(fs::path{}, &store);
        later.step();
        EXPECT_TRUE(colourBlindLook(later.world()));
        rig.tap("ColourBlindLook");
        EXPECT_FALSE(colourBlindLook(rig.world()));
        EXPECT_EQ(store.getInt(kColourBlindLookKey, -1), 0);
        EXPECT_EQ(rig.label("ColourBlindLook"), "OFF");
    }
}

TEST(LookOptions, TheStoredUiScaleIsReadBackClampedToTheRangeAndSnappedToAStep) {
    struct Case {
        std::optional<long long> stored;
        int read;
    };
    // Clamping decides the outer values: 74, 0 and -300 read as 75, while 201 and 5000 read as
    // 200. Inside the range the nearest step wins: 112 is 12 from 100 and 13 from 125, so it reads
    // 100, while 113 reads 125. With no record the scale is 100.
    const Case cases[] = {
        {std::nullopt, 100}, {75, 75},   {150, 150},  {200, 200}, {74, 75},   {0, 75},
        {-300, 75},          {201, 200}, {5000, 200}, {112, 100}, {113, 125}, {190, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        MemorySettingsStore store;
        // Left unwritten for the nullopt case, so that case tests the default rather than a stored
        // number.
        if (c.stored) store.setInt(kUiScaleKey, *c.stored);
        WindowRig rig(store);
        EXPECT_EQ(uiScale(rig.world()), c.read);
        EXPECT_EQ(rig.label("UiScaleValue"), std::to_string(c.read) + "%");
    }
}

TEST(LookOptions, TheArrowsStepTheScaleByAQuarterStopAtTheEndsAndStoreIt) {
    struct Case {
        int from;
        const char* arrow;
        int to;
    };
    // Two ordinary steps from 100, a press at each end that must change nothing, and two steps
    // from inner values, one of them landing exactly on the upper end.
    const Case cases[] = {{100, "UiScaleUp", 125}, {100, "UiScaleDown", 75},
                          {75, "UiScaleDown", 75}, {200, "UiScaleUp", 200},
                          {175, "UiScaleUp", 200}, {125, "UiScaleDown", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.arrow);
        MemorySettingsStore store;
        store.setInt(kUiScaleKey, c.from);
        WindowRig rig(store, "mOptions");
        const float before = rig.root().localScale().x;
        // Clears whatever was counted while the game started, so the count of 1 below belongs to
        // this tap alone.
        rig.session->sound().clearCounts();
        rig.tap(c.arrow);
        EXPECT_EQ(uiScale(rig.world()), c.to);
        EXPECT_EQ(store.getInt(kUiScaleKey), c.to);
        EXPECT_EQ(rig.label("UiScaleValue"), std::to_string(c.to) + "%");
        EXPECT_EQ(rig.session->sound().count("OptionsPlay"), 1) << "the press clicks in any case";
        // The window itself changes size at once (the portrait view holds it up to about 114%).
        if (c.to < c.from) {
            // Only real shrinking is checked, 100 to 75 and 125 to 100. A step up may leave the
            // size unchanged where the view already holds the window back, and a press at the
            // lower end keeps it as it was.
            EXPECT_LT(rig.root().localScale().x, before);
        }
        // The stored value comes back in a game started later.
        GameSession later(fs::path{}, &store);
        later.step();
        EXPECT_EQ(uiScale(later.world()), c.to);
    }
}

// Every tappable area and every card under root, as world rectangles.
struct Box {
    std::string name;
    // Lower left and upper right corners in world units.
    Vec2 lo, hi;
};
// Walks the tree depth first and appends to out. An inactive object ends the walk for its whole
// subtree, so hidden controls are not measured. Rotation is not taken into account: boxes come
// from position and scale alone.
void collect(const GameObject& o, std::vector<Box>& out) {
    if (!o.activeSelf()) return;
    const Vec2 at = o.position().xy(), scale = o.lossyScale();
    for (const TriggerArea* a : o.triggerAreas()) {
        // The box starts as a single point at the object's position, so a polygon's box also takes
        // in that position, even when the points lie to one side of it.
        Box b{o.name(), at, at};
        if (a->shape == TriggerArea::Shape::Circle) {
            // The larger axis scales the radius, so an uneven scale gives the wider box: radius
            // 0.5 at scale (1, 2) yields 1.0 both ways.
            const float r = a->radius * std::max(scale.x, scale.y);
            b.lo = at - Vec2{r, r}, b.hi = at + Vec2{r, r};
        }
        for (Vec2 p : a->points) {
            const Vec2 w{at.x + p.x * scale.x, at.y + p.y * scale.y};
            b.lo = {std::min(b.lo.x, w.x), std::min(b.lo.y, w.y)};
            b.hi = {std::max(b.hi.x, w.x), std::max(b.hi.y, w.y)};
        }
        out.push_back(b);
    }
    for (const SpriteRenderer* sr : o.getAll<SpriteRenderer>())
        if (o.name() == "Card" || o.name() == "card") {
            // Sprite size is in local units and at is the middle, hence the half: a width of 4 at
            // scale 2 reaches 4 units to either side.
            const Vec2 h{sr->size.x * scale.x * 0.5f, sr->size.y * scale.y * 0.5f};
            out.push_back({o.name(), at - h, at + h});
        }
    for (const GameObject* c : o.children()) collect(*c, out);
}

// At the largest scale, on the phone shape and on a landscape desktop screen, every control
// and card of the options windows, a help window and the results panel stays in the view; where
// the view has room (landscape) the help window and the results panel grow to the full scale,
// the results panel rising from its low place to make room, and the taller options windows
// grow as far as the view's height holds them, text and all.
TEST(UiScale, EveryControlStaysInTheViewAtTheLargestScaleInPortraitAndLandscape) {
    struct Screen {
        int w, h;
        float optionsScale;  // at least what the options windows reach at 200%
    };
    // An optionsScale of 0 marks the portrait screen and switches off the checks on how far
    // windows must grow; there they need only stay in view and not fall below scale 1.
    for (const Screen screen : {Screen{540, 960, 0}, Screen{1920, 1080, 1.6f}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        MemorySettingsStore store;
        store.setInt(kUiScaleKey, 200);
        GameSession s(fs::path{}, &store);
        Camera& cam = s.world().camera();
        // The view is fitted before any window is created or stepped, because the limit checked
        // below is measured against this camera's half height.
        fitCamera(cam, screen.w, screen.h);
        cam.position = {6.0f, kWindowsY, -10.0f};
        struct Shown {
            std::string what;
            GameObject* root;
            // Where the camera must stand to see this root: the windows and the tip share one
            // band, the results panel lies on the game's.
            float cameraY;
        };
        std::vector<Shown> shown;
        for (const char* name : {"Options", "mOptions"})
            shown.push_back(
                {name, &s.scene().instantiate(optionsWindowTemplate(name), kWindowBandPosition),
                 kWindowsY});
        GameObject* cameraObject = s.scene().findWithTag(board::kTagMainCamera);
        ASSERT_TRUE(cameraObject);
        Cam* camBehaviour = nullptr;
        for (GameObject* o : s.scene().objects())
            if (auto* c = o->get<Cam>()) camBehaviour = c;
        // Stops here if the behaviour or its tip is absent, since the next statement dereferences
        // both.
        ASSERT_TRUE(camBehaviour && camBehaviour->PushPullTip);
        shown.push_back({"tip",
                         &s.scene().instantiate(*camBehaviour->PushPullTip, {6.0f, kWindowsY, 0}),
                         kWindowsY});
        for (GameObject* o : s.scene().objects())
            if (o->name() == "LevelUnitsAnim") {
                // The results panel is already in the scene, so it is switched on rather than
                // instantiated; collect() would skip it while inactive.
                o->setActive(true);
                shown.push_back({"results", o, kGameY});
            }
        // Two options windows, the tip and exactly one results panel. Without this, a renamed
        // panel would simply go unchecked.
        ASSERT_EQ(shown.size(), 4u);
        s.step();
        for (const Shown& w : shown) {
            SCOPED_TRACE(w.what);
            // Only the camera moves between roots and no step follows, so the sizes measured are
            // those settled by the single step above.
            cam.position.y = w.cameraY;
            const float halfH = cam.halfHeight;
            // Half the width follows from the screen's shape: 540 by 960 gives 0.5625 of halfH,
            // 1920 by 1080 about 1.78 of it.
            const float halfW = halfH * static_cast<float>(screen.w) / static_cast<float>(screen.h);
            std::vector<Box> boxes;
            collect(*w.root, boxes);
            // An empty list would let the loop below pass without checking anything.
            ASSERT_GE(boxes.size(), 2u) << "a card and a control at least";
            for (const Box& b : boxes) {
                SCOPED_TRACE(b.name);
                EXPECT_GE(b.lo.x, cam.position.x - halfW);
                EXPECT_LE(b.hi.x, cam.position.x + halfW);
                EXPECT_GE(b.lo.y, cam.position.y - halfH);
                EXPECT_LE(b.hi.y, cam.position.y + halfH);
            }
            EXPECT_GE(w.root->localScale().x, 1.0f) << "the largest scale never shrinks";
            // Picks out the two options windows: the results panel has another cameraY, and the
            // tip, which shares theirs, is excluded by name.
            if (screen.optionsScale > 0 && w.cameraY == kWindowsY && w.what != "tip") {
                EXPECT_GE(w.root->localScale().x, screen.optionsScale);
                // Grown until the card nearly meets the top and bottom of the view (a thin
                // margin stays free).
                float top = -1e9f;
                for (const Box& b : boxes) top = std::max(top, b.hi.y);
                // With a half height of 10, for example, the highest edge must lie 9.7 above the
                // camera's centre, leaving 0.3 free.
                EXPECT_NEAR(top, cam.position.y + 0.97f * halfH, 0.01f)
                    << "as far as the view holds";
            } else if (screen.optionsScale > 0) {
                EXPECT_FLOAT_EQ(w.root->localScale().x, 2.0f) << "landscape has room for all";
            }
        }
        if (screen.optionsScale > 0) {
            const float grown = shown[0].root->localScale().x;
            const GameObject* title = shown[0].root->findDescendant("title");
            ASSERT_TRUE(title);
            // The title's world height is 0.75 at scale 1, so a window grown to 1.6 must show it
            // at 1.2. Using lossyScale catches a title that fails to inherit the window's scale.
            EXPECT_FLOAT_EQ(title->lossyScale().y * title->get<TextLabel>()->height, 0.75f * grown)
                << "the text grows with the window";
        }
    }
}

// The smallest scale always fits, and shrinks every window by the same quarter.
TEST(UiScale, TheSmallestScaleShrinksTheWindowsByAQuarter) {
    MemorySettingsStore store;
    store.setInt(kUiScaleKey, 75);
    WindowRig rig(store);
    EXPECT_FLOAT_EQ(rig.root().localScale().x, 0.75f);
    // Sent straight to the "Look" object with no step afterwards, so the new size must be in place
    // by the time send() returns.
    rig.session->scene().send(*rig.session->scene().find("Look"), "SetUiScale", 100);
    EXPECT_FLOAT_EQ(rig.root().localScale().x, 1.0f) << "a change reaches open windows at once";
}

// ---------------------------------------------------------------------------------------------
// Saving the solved run as a GIF.

struct TempDir {
    // The process id keeps test processes running at the same time apart; the random part
    // separates folders made within one process.
    fs::path path = fs::temp_directory_path() / ("hexmachina-looks-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(std::rand()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure through ec, so a failed removal does not throw
        // out of the destructor.
        fs::remove_all(path, ec);
    }
};

TEST(RunGifFolder, ThePicturesFolderOnlyWhenItIsAnAbsolutePathToAFolder) {
    TempDir pictures;
    const fs::path file = pictures.path / "not-a-folder";
    std::ofstream(file) << "x";
    const fs::path data = "/data/folder";
    const std::string relative = ".";  // a folder, but relative
    // Held in a named string, as relative is, because the table keeps only c_str() pointers, which
    // must stay valid until the loop has run.
    const std::string missing = (pictures.path / "gone").string();
    const struct {
        const char* what;
        const char* env;
        fs::path folder;
    } cases[] = {
        {"unset", nullptr, data},
        {"empty", "", data},
        {"relative", relative.c_str(), data},
        {"missing", missing.c_str(), data},
        {"a file", file.c_str(), data},
        {"a folder", pictures.path.c_str(), pictures.path},
    };
    for (const auto& c : cases) EXPECT_EQ(runGifFolder(c.env, data), c.folder) << c.what;
}

TEST(RunGifFolder, TheNameIsTheLevelAndTheTimeAndNeverAnExistingFile) {
    TempDir folder;
    // The expected names spell out a UTC time, so the zone is pinned first, and tzset() makes the
    // C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1798421405;  // 2026-12-28 01:30:05 UTC
    const fs::path first = freeRunGifPath(folder.path, 47, when);
    EXPECT_EQ(first, folder.path / "hexmachina-level-47-20261228-013005.gif");
    std::ofstream(first) << "taken";
    // Same level and same second, but the first name is now on disk, so a counter starting at 2
    // goes in before the extension.
    const fs::path second = freeRunGifPath(folder.path, 47, when);
    EXPECT_EQ(second, folder.path / "hexmachina-level-47-20261228-013005-2.gif");
    std::ofstream(second) << "taken";
    EXPECT_EQ(freeRunGifPath(folder.path, 47, when).filename(),
              "hexmachina-level-47-20261228-013005-3.gif");
    // A level outside the accepted range yields an empty path instead of a name.
    for (int bad : {-1, 10000, -2147483647})
        EXPECT_EQ(freeRunGifPath(folder.path, bad, when), fs::path{}) << bad;
    unsetenv("TZ");
    tzset();
}

TEST(RunGifFolder, ThePanelShowsAShortPath) {
    // A home with or without a trailing slash shortens alike, but one that merely begins another
    // folder's name does not match. A path that is too long keeps its end: with a limit of 16,
    // three dots and the last 13 characters remain.
    const struct {
        const char* path;
        const char* home;
        std::size_t max;
        const char* shown;
    } cases[] = {
        {"/home/ann/Pictures/a.gif", "/home/ann", 60, "~/Pictures/a.gif"},
        {"/home/ann/Pictures/a.gif", "/home/ann/", 60, "~/Pictures/a.gif"},
        {"/home/anna/a.gif", "/home/ann", 60, "/home/anna/a.gif"},
        {"/home/ann/a.gif", nullptr, 60, "/home/ann/a.gif"},
        {"/srv/very/long/folder/name/x.gif", nullptr, 16, "...er/name/x.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortPathForDisplay(c.path, c.home, c.max), c.shown) << c.path;
}

// A saver whose picture is done (or fails) once the test lets it.
struct FakeSaver : RunGifSaver {
    std::optional<RunGifOutcome> done;
    bool fail = false, release = false;
    // Settles the final outcome at once but keeps it in done, and answers with the target path and
    // the second flag set, which the panel shows as "Saving to". Even the failing case starts this
    // way.
    RunGifOutcome save(const RunGifRequest& r) override {
        const fs::path p = "/home/tester/Pictures/run-" + std::to_string(r.level) + ".gif";
        done =
            fail ? RunGifOutcome{false, false, {}, "disk full"} : RunGifOutcome{true, false, p, {}};
        return {false, true, p, {}};
    }
    std::optional<RunGifOutcome> poll() override {
        if (!release) return std::nullopt;
        // Copied out before the reset, so a released outcome is handed over once and later polls
        // find nothing.
        auto d = done;
        done.reset();
        return d;
    }
};

LevelDescription phaseBoard() {
    LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), 20)).value();
    // Level 20's board under another number: the request's level and the file name must both carry
    // 21, the number in the description.
    d.level = 21;
    d.tutorial.clear();
    return d;
}

// Pieces are separated by '*' and their fields by ';'. The test compares the request's arrangement
// with this text exactly, so it must match the game's own spelling. The literal is split inside
// 14.57, and adjacent literals join without a gap.
const char* kPhaseSolution =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";

// A missing object gives a text of its own, so it cannot pass for the empty line that the test
// expects before saving and on the next panel.
std::string statusLine(const BandGame& g) {
    GameObject* o = g.scene().find("gifStatus");
    return o ? o->get<TextLabel>()->text : "<no status line>";
}

// The results panel's control asks for the run as solved (the level and the arrangement on the
// board) and says where the file goes, then where it went, or why it did not.
TEST(RunGifControl, SavesTheSolvedRunAndSaysWhere) {
    // The fake saver's paths lie under this folder, which is why the expected lines begin with
    // "~".
    setenv("HOME", "/home/tester", 1);
    const struct {
        const char* what;
        bool installed, fail;
        const char* whileSaving;
        const char* after;
    } cases[] = {
        {"saved", true, false, "Saving to ~/Pictures/run-21.gif", "Saved to ~/Pictures/run-21.gif"},
        {"failed", true, true, "Saving to ~/Pictures/run-21.gif", "Not saved: disk full"},
        {"headless", false, false, "Not saved: saving runs needs the game window",
         "Not saved: saving runs needs the game window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BandGame g(phaseBoard(), kPhaseSolution);
        FakeSaver saver;
        saver.fail = c.fail;
        // The headless case leaves the service without a saver, which produces the "needs the game
        // window" line.
        if (c.installed) g.s->world().state<RunGifService>().saver = &saver;
        g.press("Play1_icon");
        // Allows up to 7200 steps for the run to complete; a negative result means it never did,
        // and the test stops there.
        ASSERT_GE(stepUntil(
                      *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 120),
                  0);
        g.settle(30);
        ASSERT_TRUE(g.scene().find(RunGifControl::kControlName)) << "the panel shows the control";
        EXPECT_EQ(statusLine(g), "");
        g.s->headless().tapWorld(g.now(), g.where(RunGifControl::kControlName));
        g.s->step();
        g.s->step();
        // A reference, not a copy, so the size checked after the second tap includes any request
        // added since.
        const auto& requests = g.s->world().state<RunGifService>().requests;
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].level, 21);
        EXPECT_EQ(requests[0].arrangement, kPhaseSolution);
        EXPECT_EQ(statusLine(g), c.whileSaving);
        // A second tap while the picture is made asks for nothing more.
        g.s->headless().tapWorld(g.now(), g.where(RunGifControl::kControlName));
        g.settle(2);
        // With a saver the first request is still pending, so the second tap adds none. Without
        // one the first attempt has already ended in a refusal, and the tap is recorded as a
        // second request.
        EXPECT_EQ(requests.size(), c.installed ? 1u : 2u);
        // Until now poll() returned nothing, which held the line at "Saving to" through the second
        // tap.
        saver.release = true;
        g.settle(2);
        EXPECT_EQ(statusLine(g), c.after);
        // The next solve's panel starts with an empty line, not this run's file.
        GameObject* panel = g.scene().find("LevelUnitsAnim");
        ASSERT_TRUE(panel);
        panel->setActive(false);
        // A step between the two switches lets the game run a frame with the panel hidden before
        // it opens again.
        g.s->step();
        panel->setActive(true);
        g.s->step();
        EXPECT_EQ(statusLine(g), "");
        // The saver is declared after the game and so is destroyed before it; clearing the pointer
        // keeps the game from holding a dead object while it shuts down.
        g.s->world().state<RunGifService>().saver = nullptr;
    }
}

}  // namespace
