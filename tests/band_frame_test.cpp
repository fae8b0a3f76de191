// A view shows one band only: on a screen so tall that the fitted view reaches the neighbouring
// bands, bars hide them and keep presses from them, so a window blocks the board below it at
// every shape. And a tutorial's caption stands where it covers no control and not the ring it
// belongs to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "band_support.hpp"
#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"
#include "tutorials/tutorial_hint.hpp"

namespace hm {
namespace {

using test::at;
using test::bandBoard;
using test::BandGame;
using test::collectPlates;
using test::overlaps;
using test::Plate;

using test::Screen;
using test::where;

bool inside(const Plate& a, const Plate& box) {
    constexpr float kSlack = 1e-3f;
    return a.lo.x >= box.lo.x - kSlack && a.hi.x <= box.hi.x + kSlack &&
           a.lo.y >= box.lo.y - kSlack && a.hi.y <= box.hi.y + kSlack;
}

Plate viewOf(const Camera& cam) {
    const float halfW =
        cam.halfHeight * static_cast<float>(cam.screenWidth) / static_cast<float>(cam.screenHeight);
    return {"view",
            {cam.position.x - halfW, cam.position.y - cam.halfHeight},
            {cam.position.x + halfW, cam.position.y + cam.halfHeight}};
}

std::vector<Plate> bars(const Scene& scene) {
    std::vector<Plate> out;
    collectPlates(*scene.find(kBandFrameName), out);
    return out;
}

struct Band : BandGame {
    Band(Screen screen, int scale) : BandGame(bandBoard()) {
        fitCamera(s->world().camera(), screen.w, screen.h);
        setUiScale(s->world(), scale);
        settle(40);
    }
    const Camera& cam() const { return s->world().camera(); }
    // What of the band's plates the view shows that no bar covers.
    std::vector<Plate> uncovered(const GameObject& root) const {
        std::vector<Plate> all, out;
        collectPlates(root, all);
        const Plate view = viewOf(cam());
        const std::vector<Plate> frame = bars(scene());
        for (const Plate& r : all) {
            if (!overlaps(r, view)) continue;
            bool hidden = false;
            for (const Plate& bar : frame) hidden = hidden || inside(r, bar);
            if (!hidden) out.push_back(r);
        }
        return out;
    }
};

const Screen kTall{400, 2000}, kTaller{300, 2400};

// With the options window open, a press on the board below it (a tap, a drag) moves no module
// and selects none, on any screen; once it is closed the board takes presses again.
TEST(BandFrame, AnOpenWindowKeepsPressesFromTheBoardBelowIt) {
    for (Screen screen : {Screen{540, 960}, kTall, kTaller})
        for (int scale : {100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            g.place("PushPull_icon", at(2, 8));
            g.press("OK_icon");
            ASSERT_FALSE(g.unitMenuActive());
            const std::string before = g.board();
            g.press("Options");
            ASSERT_EQ(g.cam().position.y, kWindowsY);
            g.tap(at(2, 8));
            g.drag(at(2, 8), at(3, 8));
            EXPECT_EQ(g.board(), before);
            EXPECT_FALSE(g.unitMenuActive());
            // The window's own controls still answer.
            g.press("CloseOptions");
            ASSERT_NE(g.cam().position.y, kWindowsY);
            g.drag(at(2, 8), at(3, 8));
            EXPECT_NE(g.board(), before) << "the board takes presses once the window is gone";
        }
}

// On a very tall screen no plate of a neighbouring band shows: the board under the options
// window, the main menu under the level select. On everyday screens the bars stay out of the
// view, and in the game band they never cover a control of its own.
TEST(BandFrame, NoNeighbouringBandShows) {
    for (Screen screen : {kTall, kTaller}) {
        SCOPED_TRACE(where(screen, 100));
        Band g(screen, 100);
        GameObject& menu = *g.scene().find("MainMenu");
        GameObject& playMenu = *g.scene().findWithTag(board::kTagPlayMenu);
        ASSERT_TRUE(overlaps(viewOf(g.cam()), Plate{"", {0, kWindowsY - 30}, {12, kWindowsY}}))
            << "the fitted view reaches the game band from the windows band";
        g.press("Options");
        ASSERT_EQ(g.cam().position.y, kWindowsY);
        for (const Plate& r : g.uncovered(playMenu)) ADD_FAILURE() << "shows " << r.name;
        g.press("CloseOptions");
        g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "MoveToPos",
                       std::string("LevelSelect"));
        g.settle(150);
        ASSERT_EQ(g.cam().position.y, kLevelSelectY);
        for (const Plate& r : g.uncovered(menu)) ADD_FAILURE() << "shows " << r.name;
    }
    for (Screen screen : {Screen{540, 960}, Screen{1920, 1080}, Screen{1080, 1080}})
        for (int scale : {100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            for (const Plate& bar : bars(g.scene()))
                EXPECT_FALSE(overlaps(bar, viewOf(g.cam()))) << bar.name;
        }
    Band g(kTall, 200);
    std::vector<Plate> own;
    for (const char* tag : {board::kTagPlayMenu, board::kTagLevelIcons, board::kTagLevelUnits})
        collectPlates(*g.scene().findWithTag(tag), own);
    for (const Plate& r : own)
        for (const Plate& bar : bars(g.scene())) EXPECT_FALSE(overlaps(r, bar)) << r.name;
}

// A new screen or scale moves the bars on the very next frame, to where a fresh placing puts
// them: the window's shape and the player's scale change the view without a camera jump.
TEST(BandFrame, TheBarsFollowANewScreenOrScaleOnTheNextFrame) {
    Band g(Screen{540, 960}, 100);
    const struct {
        Screen screen;
        int scale;
    } changes[] = {{kTall, 100}, {kTall, 200}, {Screen{1920, 1080}, 200}, {Screen{540, 960}, 100}};
    for (const auto& c : changes) {
        SCOPED_TRACE(where(c.screen, c.scale));
        fitCamera(g.s->world().camera(), c.screen.w, c.screen.h);
        setUiScale(g.s->world(), c.scale);
        g.settle(1);
        const std::vector<Plate> stepped = bars(g.scene());
        placeBandFrame(g.s->world());
        const std::vector<Plate> placed = bars(g.scene());
        ASSERT_EQ(stepped.size(), placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(stepped[i].lo, placed[i].lo) << placed[i].name;
            EXPECT_EQ(stepped[i].hi, placed[i].hi) << placed[i].name;
        }
    }
}

// The hint shown now, if any.
GameObject* shownHint(Scene& scene) {
    GameObject* t = scene.findWithTag(kTagTutorial);
    if (!t) return nullptr;
    for (GameObject* h : t->children())
        if (hintDrawn(*h) && h->findDescendant("caption")) return h;
    return nullptr;
}

// Where the tutorials ask for a control in a crowded panel, the caption covers no control (by
// its touch area or its plate, the best score and the order shown included) and not its own
// ring, and stays in the view: level 1's DONE with the module panel up, level 6's Stop.
TEST(TutorialCaptions, CoverNoControlAndStayInTheView) {
    const struct {
        int level;
        const char* script;
        const char* hint;
    } cases[] = {
        {1,
         "wait 0.5\ndrag @PushPull_icon @placePP1\nwait 0.5\ntap @tapButtonQuest\nwait 11\n"
         "tap @tapCloseTip\nwait 0.8\n",
         "tapOk"},
        {6,
         "wait 0.5\ndrag @PushPull_icon @placePP1\nwait 0.5\ndrag @PushPull_icon @placePP2\n"
         "wait 0.5\ntap @tapRotate\nwait 0.5\ntap @tapOk\nwait 0.8\ntap @tapPlay\nwait 3.5\n",
         "tapStop"},
    };
    for (const auto& c : cases)
        for (Screen screen : {Screen{540, 960}, Screen{1920, 1080}})
            for (int scale : {100, 200}) {
                SCOPED_TRACE("level " + std::to_string(c.level) + ", " + where(screen, scale));
                const ParsedReplay parsed = parseReplayScript(c.script);
                ASSERT_FALSE(parsed.error) << parsed.error->text();
                MemorySettingsStore store;
                store.setInt(kUiScaleKey, scale);
                GameSession s{{}, &store};
                fitCamera(s.world().camera(), screen.w, screen.h);
                s.step();
                ASSERT_TRUE(s.openLevelWithTutorial(c.level));
                HeadlessReplayInput input(s.headless(), s.world());
                const ReplayResult result = runReplay(s, input, parsed.script);
                ASSERT_FALSE(result.error) << result.error->text();
                for (int i = 0; i < 20; ++i) s.step();
                GameObject* hint = shownHint(s.scene());
                ASSERT_TRUE(hint);
                ASSERT_EQ(hint->name(), c.hint);
                GameObject* plateObj = hint->findDescendant("caption")->child("plate");
                const Plate plate = test::plateOf(*plateObj, *plateObj->get<SpriteRenderer>());
                EXPECT_TRUE(inside(plate, viewOf(s.world().camera())));
                std::vector<Plate> ring;
                collectPlates(*hint->findDescendant("ring"), ring);
                ASSERT_FALSE(ring.empty());
                EXPECT_FALSE(overlaps(plate, ring.front())) << "covers its own ring";
                // The band's plates, drawn or touchable alike.
                std::vector<Plate> controls;
                for (const char* tag :
                     {board::kTagUnitMenu, board::kTagPlayMenu, board::kTagLevelIcons})
                    collectPlates(*s.scene().findWithTag(tag), controls);
                for (const char* name : {"BestScore", "MenuButton"})
                    collectPlates(*s.scene().find(name), controls);
                for (const Plate& r : controls)
                    EXPECT_FALSE(overlaps(plate, r)) << "covers " << r.name;
                // The best score is text: its figure's middle stays clear.
                const Vec2 best = s.scene().find("LevelMaxScoreText")->position().xy();
                EXPECT_FALSE(overlaps(plate, Plate{"best", best, best + Vec2{0.3f, 0.01f}}));
                constexpr float kStep = 0.2f;
                for (float x = plate.lo.x; x <= plate.hi.x; x += kStep)
                    for (float y = plate.lo.y; y <= plate.hi.y; y += kStep)
                        EXPECT_EQ(s.world().physics().overlapPoint({x, y}, board::kControlsMask),
                                  nullptr)
                            << "over a control at " << x << "," << y;
            }
}

}  // namespace
}  // namespace hm
