// The game band's own controls grow and shrink with the UI scale: on every screen and at every
// scale they stay in the view and off the board's free area, on a landscape screen they grow
// beside the board, and taps reach the grown controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "band_support.hpp"
#include "board/board_names.hpp"
#include "modules/logic.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "tools/game_band.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"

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
const Screen kPortrait{540, 960}, kLandscape{1920, 1080};

// o and every object below it, in order.
void walk(const GameObject& o, std::vector<const GameObject*>& out) {
    out.push_back(&o);
    for (const GameObject* c : o.children()) walk(*c, out);
}

// The plates of the play panel or, while a module is edited, of the module panel, with the
// palette, the budget, the bars, the best score and the run labels.
std::vector<Plate> bandPlates(const Scene& scene, bool editing) {
    std::vector<Plate> out;
    // While a module is edited the play panel has given way to the module panel.
    for (const char* tag : {editing ? board::kTagUnitMenu : board::kTagPlayMenu,
                            board::kTagLevelIcons, board::kTagLevelUnits})
        if (GameObject* o = scene.findWithTag(tag)) collectPlates(*o, out);
    for (const char* name : {"Bars", "BestScore", "RunHud"})
        if (GameObject* o = scene.find(name)) collectPlates(*o, out);
    return out;
}

struct Band : BandGame {
    Band(Screen screen, int scale) : BandGame(bandBoard()) {
        fitCamera(s->world().camera(), screen.w, screen.h);
        setUiScale(s->world(), scale);
        settle(40);
    }
    std::vector<Plate> plates(bool editing) const { return bandPlates(scene(), editing); }
    // A module put down and selected, so that the module panel takes the play panel's place.
    bool editModule() {
        place("PushPull_icon", at(2, 8));
        return unitMenuActive();
    }
    float scaleOf(const std::string& name) const {
        GameObject* o = scene().find(name);
        return o ? o->lossyScale().x : 0.0f;
    }
};

// The highest a board may reach under a plate from x lo to hi: under the MENU button and the
// budget the columns end lower.
float topOver(float lo, float hi) {
    const auto under = [&](float from, float to) { return lo < to && hi > from; };
    float top = kBandTop;
    if (under(kMenuButtonX - kMenuButtonWidth * 0.5f, kMenuButtonX + kMenuButtonWidth * 0.5f))
        top = std::min(top, kMenuButtonY - kMenuButtonHeight * 0.5f);
    if (under(kBudgetX - kBudgetHalfWidth, kBudgetX + kBudgetHalfWidth))
        top = std::min(top, kBudgetFigureY - kBudgetFigureHeight * 0.5f);
    return top;
}

// The play panel and, with a module selected, the module panel: each plate inside the view and
// clear of the cells a board may cover (what the level checker allows at 100%).
TEST(BandScale, EveryControlStaysInTheViewAndOffTheBoardAtEveryScale) {
    for (Screen screen : {kPortrait, kLandscape, Screen{720, 1280}, Screen{1080, 1080}})
        for (int scale : {75, 100, 150, 200}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            for (bool editing : {false, true}) {
                SCOPED_TRACE(editing ? "module panel" : "play panel");
                if (editing) {
                    ASSERT_TRUE(g.editModule());
                }
                const Camera& cam = g.s->world().camera();
                const float halfH = cam.halfHeight;
                const float halfW =
                    halfH * static_cast<float>(screen.w) / static_cast<float>(screen.h);
                const Vec2 c{cam.position.x, cam.position.y};
                // The panel that gave way has slid wholly out of view, however far it grew.
                if (editing)
                    for (const char* name : {"RunControls", "VersionControls"}) {
                        std::vector<Plate> away;
                        collectPlates(*g.scene().find(name), away);
                        for (const Plate& b : away)
                            EXPECT_LE(b.hi.y, cam.position.y - halfH) << name << " " << b.name;
                    }
                const std::vector<Plate> plates = g.plates(editing);
                ASSERT_GT(plates.size(), 20u) << "the band's plates were found";
                for (const Plate& b : plates) {
                    SCOPED_TRACE(b.name);
                    // The panel that gave way is wholly below the view.
                    if (b.hi.y <= c.y - halfH) continue;
                    EXPECT_GE(b.lo.x, c.x - halfW - 1e-3f);
                    EXPECT_LE(b.hi.x, c.x + halfW + 1e-3f);
                    EXPECT_GE(b.lo.y, c.y - halfH - 1e-3f);
                    EXPECT_LE(b.hi.y, c.y + halfH + 1e-3f);
                    const bool clear = b.hi.x <= 0.37f + 1e-3f || b.lo.x >= 11.63f - 1e-3f ||
                                       b.hi.y <= kBandBottom + 1e-3f ||
                                       b.lo.y >= topOver(b.lo.x, b.hi.x) - 1e-3f;
                    EXPECT_TRUE(clear) << "covers the board's free area: " << b.lo.x << ","
                                       << b.lo.y << " .. " << b.hi.x << "," << b.hi.y;
                }
            }
        }
}

// Landscape has room beside the board: the palette, the MENU button, the budget and the meters
// grow there to the full scale or near it, and the run and module panels, the palette gone from
// above them, grow up to the board's free area. 75% shrinks every group by a quarter.
TEST(BandScale, ControlsGrowWhereTheViewHasRoom) {
    const struct {
        Screen screen;
        int scale;
        const char* control;
        float atLeast, atMost;
    } cases[] = {
        {kLandscape, 200, "PushPull_icon", 2.0f, 2.0f},
        {kLandscape, 200, "empty6", 2.0f, 2.0f},
        {kLandscape, 200, "Options", 2.0f, 2.0f},
        {kLandscape, 200, "LevelUnits", 2.0f, 2.0f},
        {kLandscape, 200, "Bar1", 1.4f, 2.0f},
        {kLandscape, 200, "Play1_icon", 1.6f, 2.0f},
        {kLandscape, 200, "OK_icon", 1.6f, 2.0f},
        {kLandscape, 150, "PushPull_icon", 1.5f, 1.5f},
        {kPortrait, 75, "Play1_icon", 0.75f, 0.75f},
        {kLandscape, 75, "Options", 0.75f, 0.75f},
        {kLandscape, 100, "PushPull_icon", 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.screen, c.scale) + " " + c.control);
        Band g(c.screen, c.scale);
        const float s = g.scaleOf(c.control);
        EXPECT_GE(s, c.atLeast - 1e-4f);
        EXPECT_LE(s, c.atMost + 1e-4f);
    }
}

// At 100% every control stands where it always stood, and a scale read from the store at start
// lays the band out as when the scale is set later.
TEST(BandScale, TheStoredScaleAppliesAtStartAndOneHundredPercentKeepsTheHomeLayout) {
    Band home(kLandscape, 100);
    EXPECT_FLOAT_EQ(home.where("Play1_icon").x, 3.15f);
    EXPECT_FLOAT_EQ(home.where("Play1_icon").y, 4.3f);
    EXPECT_FLOAT_EQ(home.where("Options").x, kMenuButtonX);
    EXPECT_FLOAT_EQ(home.where("Options").y, kMenuButtonY);

    Band later(kLandscape, 200);
    MemorySettingsStore store;
    store.setInt(kUiScaleKey, 200);
    GameSession s(std::filesystem::path{}, &store);
    fitCamera(s.world().camera(), kLandscape.w, kLandscape.h);
    s.openLevel(bandBoard(), "");
    for (int i = 0; i < 40; ++i) s.step();
    for (const char* name : {"PushPull_icon", "Options", "Play1_icon", "LevelUnits"}) {
        SCOPED_TRACE(name);
        GameObject* o = s.scene().find(name);
        ASSERT_TRUE(o);
        EXPECT_FLOAT_EQ(o->lossyScale().x, later.scaleOf(name));
        EXPECT_NEAR(o->position().x, later.where(name).x, 1e-4f);
        EXPECT_NEAR(o->position().y, later.where(name).y, 1e-4f);
    }
}

// A scale read from the store when the game starts lays the band out exactly as a change of
// scale during play does, on upright and wide screens alike: the same view, every plate where
// the live change puts it, and each inside the view.
TEST(BandScale, AScaleStoredAtStartLaysTheBandOutAsALiveChange) {
    for (Screen screen :
         {kPortrait, Screen{720, 1280}, Screen{400, 2000}, Screen{1080, 1080}, kLandscape})
        for (int scale : {150, 200})
            for (bool openFirst : {false, true}) {
                SCOPED_TRACE(where(screen, scale) + (openFirst ? ", level opened first" : ""));
                Band live(screen, scale);
                MemorySettingsStore store;
                store.setInt(kUiScaleKey, scale);
                GameSession s(std::filesystem::path{}, &store);
                // The window may learn its size before the level opens or only after it.
                if (!openFirst) fitCamera(s.world().camera(), screen.w, screen.h);
                s.openLevel(bandBoard(), "");
                s.step();
                if (openFirst) fitCamera(s.world().camera(), screen.w, screen.h);
                for (int i = 0; i < 40; ++i) s.step();
                const Camera& cam = s.world().camera();
                const Camera& want = live.s->world().camera();
                EXPECT_NEAR(cam.halfHeight, want.halfHeight, 1e-4f);
                EXPECT_NEAR(cam.position.y, want.position.y, 1e-4f);
                // Every part, drawn or not (the best score is text only), where the live change
                // has it.
                for (const char* root : {"BestScore", "RunHud", "MenuButton", "Bars"}) {
                    std::vector<const GameObject*> a, b;
                    walk(*s.scene().find(root), a);
                    walk(*live.scene().find(root), b);
                    ASSERT_EQ(a.size(), b.size()) << root;
                    for (std::size_t i = 0; i < a.size(); ++i) {
                        SCOPED_TRACE(a[i]->name());
                        EXPECT_NEAR(a[i]->position().x, b[i]->position().x, 1e-3f);
                        EXPECT_NEAR(a[i]->position().y, b[i]->position().y, 1e-3f);
                        EXPECT_NEAR(a[i]->lossyScale().x, b[i]->lossyScale().x, 1e-4f);
                    }
                }
                std::vector<Plate> got = bandPlates(s.scene(), false);
                std::vector<Plate> expected = live.plates(false);
                collectPlates(*s.scene().find("MenuButton"), got);
                collectPlates(*live.scene().find("MenuButton"), expected);
                ASSERT_EQ(got.size(), expected.size());
                ASSERT_GT(got.size(), 20u);
                const float halfW =
                    cam.halfHeight * static_cast<float>(screen.w) / static_cast<float>(screen.h);
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const Plate& b = got[i];
                    SCOPED_TRACE(b.name);
                    EXPECT_NEAR(b.lo.x, expected[i].lo.x, 1e-3f);
                    EXPECT_NEAR(b.lo.y, expected[i].lo.y, 1e-3f);
                    EXPECT_NEAR(b.hi.x, expected[i].hi.x, 1e-3f);
                    EXPECT_NEAR(b.hi.y, expected[i].hi.y, 1e-3f);
                    EXPECT_GE(b.lo.x, cam.position.x - halfW - 1e-3f);
                    EXPECT_LE(b.hi.x, cam.position.x + halfW + 1e-3f);
                    EXPECT_GE(b.lo.y, cam.position.y - cam.halfHeight - 1e-3f);
                    EXPECT_LE(b.hi.y, cam.position.y + cam.halfHeight + 1e-3f);
                }
            }
}

// Taps reach the grown controls over their whole grown face: a tap beyond the 100% face of the
// play button still starts the run, and a module dragged from the grown palette lands, beside
// the board and in the zoomed-out view of an upright screen alike.
TEST(BandScale, TapsLandOnTheGrownControls) {
    for (Screen screen : {kLandscape, kPortrait}) {
        SCOPED_TRACE(where(screen, 200));
        Band g(screen, 200);
        const float grown = g.scaleOf("Play1_icon");
        ASSERT_GT(grown, 1.05f);
        g.place("PushPull_icon", at(2, 8));
        EXPECT_EQ(g.moduleCount(), 1u);
        g.press("OK_icon");
        ASSERT_FALSE(g.unitMenuActive());
        g.settle(60);
        // Past the edge of the face at 100% (radius 0.725), inside the grown one.
        const float reach = 0.725f * (1.0f + grown) * 0.5f;
        g.tap(g.where("Play1_icon") + Vec2{reach, 0});
        auto& logic = *g.scene().findWithTag(board::kTagMainCamera)->get<Logic>();
        GameObject* lit = g.scene().get(logic.playActive);
        ASSERT_TRUE(lit);
        EXPECT_TRUE(lit->activeInHierarchy());
    }
}

// The camera's zoom against the view fitted to the band, and a control's size on screen
// against 100%.
float zoomOf(const Band& g) {
    const Camera& cam = g.s->world().camera();
    return cam.halfHeight / fitHalfHeight(cam.screenWidth, cam.screenHeight);
}
float onScreen(const Band& g, const std::string& name) {
    return g.scaleOf(name) / zoomOf(g);
}

// An upright screen has no room beside the board: above 100% the band's view zooms out, the
// board keeping at least scale^-0.75 of its size, and the run and module controls, broken into
// rows, grow on screen for real. A screen with room beside the board keeps its fitted view.
TEST(BandScale, UprightScreensZoomTheBoardOutSoTheControlsGrow) {
    const struct {
        Screen screen;
        int scale;
        float zoomAtLeast, zoomAtMost, controlsAtLeast;
    } cases[] = {
        {kPortrait, 200, 1.2f, std::pow(2.0f, 0.75f), 1.5f},
        {kPortrait, 150, 1.05f, std::pow(1.5f, 0.75f), 1.2f},
        {kPortrait, 125, 1.0f, std::pow(1.25f, 0.75f), 1.03f},
        {{720, 1280}, 200, 1.2f, std::pow(2.0f, 0.75f), 1.5f},
        {{1080, 1080}, 200, 1.0f, std::pow(2.0f, 0.75f), 1.5f},
        {kLandscape, 200, 1.0f, 1.0f, 1.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.screen, c.scale));
        Band g(c.screen, c.scale);
        EXPECT_GE(zoomOf(g), c.zoomAtLeast - 1e-4f);
        EXPECT_LE(zoomOf(g), c.zoomAtMost + 1e-4f);
        EXPECT_GE(onScreen(g, "Play1_icon"), c.controlsAtLeast);
        EXPECT_GE(onScreen(g, "DeleteAll"), c.controlsAtLeast);
        // Nothing shrinks below its size at 100%.
        for (const char* name : {"PushPull_icon", "Options", "LevelUnits", "Bar1", "OpenA"})
            EXPECT_GE(onScreen(g, name), 1.0f - 1e-4f) << name;
        ASSERT_TRUE(g.editModule());
        for (const char* name :
             {"RotateLeft_icon", "PhaseModeP1P2", "Trash_icon", "OK_icon", "OrderUp_icon"})
            EXPECT_GE(onScreen(g, name), c.controlsAtLeast) << name;
    }
}

// At 100% and below the band's view is the fitted one, and a scale set back to 100% from a
// zoomed-out stack brings the camera and every control back where a fresh band has them; the
// windows band is never zoomed.
TEST(BandScale, TheFittedViewComesBackAtOneHundredPercentAndInTheWindows) {
    for (Screen screen : {kPortrait, kLandscape})
        for (int scale : {75, 100}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            EXPECT_FLOAT_EQ(zoomOf(g), 1.0f);
            EXPECT_FLOAT_EQ(g.s->world().camera().position.y, kGameY);
        }
    Band fresh(kPortrait, 100);
    Band g(kPortrait, 200);
    ASSERT_GT(zoomOf(g), 1.05f);
    // The options window stands in the windows band, at the fitted size.
    g.press("Options");
    ASSERT_EQ(g.s->world().camera().position.y, kWindowsY);
    EXPECT_FLOAT_EQ(zoomOf(g), 1.0f);
    // Back in the game band the first frame already reads and draws the stack's view.
    GameObject& cam = *g.scene().findWithTag(board::kTagMainCamera);
    g.scene().send(cam, "CloseTip");
    EXPECT_GT(zoomOf(g), 1.05f);
    EXPECT_FLOAT_EQ(g.s->world().camera().position.y, bandStack(g.s->world()).centre.y);
    EXPECT_NE(bandStack(g.s->world()).centre.y, kGameY);
    g.settle(5);
    setUiScale(g.s->world(), 100);
    g.settle(5);
    EXPECT_FLOAT_EQ(zoomOf(g), 1.0f);
    EXPECT_FLOAT_EQ(g.s->world().camera().position.y, kGameY);
    for (const char* name :
         {"PushPull_icon", "Options", "Play1_icon", "DeleteAll", "LevelUnits", "LevelMaxScore"}) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(g.scaleOf(name), fresh.scaleOf(name));
        EXPECT_NEAR(g.where(name).x, fresh.where(name).x, 1e-4f);
        EXPECT_NEAR(g.where(name).y, fresh.where(name).y, 1e-4f);
    }
}

// The results panel stays in the view wherever the stack has moved the view, and so does MENU
// beside it, clear of the panel.
TEST(BandScale, TheResultsPanelAndMenuStayInTheMovedView) {
    for (Screen screen : {kPortrait, kLandscape})
        for (int scale : {100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            g.scene().send(*g.scene().findWithTag(board::kTagPlayMenu), "ActivateLevelUnitsAnim");
            g.settle(5);
            GameObject* results = g.scene().find("LevelUnitsAnim");
            ASSERT_TRUE(results && results->activeInHierarchy());
            std::vector<Plate> plates;
            collectPlates(*results, plates);
            ASSERT_FALSE(plates.empty());
            const Camera& cam = g.s->world().camera();
            const float halfW =
                cam.halfHeight * static_cast<float>(screen.w) / static_cast<float>(screen.h);
            std::vector<Plate> menu;
            collectPlates(*g.scene().find("MenuButton"), menu);
            ASSERT_FALSE(menu.empty());
            for (const Plate& b : plates) {
                SCOPED_TRACE(b.name);
                EXPECT_GE(b.lo.x, cam.position.x - halfW - 1e-3f);
                EXPECT_LE(b.hi.x, cam.position.x + halfW + 1e-3f);
                EXPECT_GE(b.lo.y, cam.position.y - cam.halfHeight - 1e-3f);
                EXPECT_LE(b.hi.y, cam.position.y + cam.halfHeight + 1e-3f);
                EXPECT_FALSE(overlaps(menu.front(), b));
            }
        }
}

// Leaving the game band from a view the stack has moved off the band's centre still takes the
// level down, as leaving from the fitted view does.
TEST(BandScale, LeavingAMovedViewRemovesTheLevel) {
    Band g(kPortrait, 200);
    ASSERT_NE(g.s->world().camera().position.y, kGameY);
    ASSERT_TRUE(g.scene().findWithTag(board::kTagLevel));
    g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "MoveToPos",
                   std::string("LevelSelect"));
    g.settle(150);
    EXPECT_EQ(g.s->world().camera().position.y, kLevelSelectY);
    EXPECT_FLOAT_EQ(zoomOf(g), 1.0f);
    EXPECT_EQ(g.scene().findWithTag(board::kTagLevel), nullptr);
}

// MENU is in reach whichever panel is up: it covers no other control, with the play panel or
// the module panel in, and opens the options window while a module is selected. Leaving the level
// from there takes the module panel away with the level.
TEST(BandScale, MenuStaysInReachWhileAModuleIsSelected) {
    for (Screen screen : {kPortrait, kLandscape})
        for (int scale : {75, 100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            Band g(screen, scale);
            for (bool editing : {false, true}) {
                SCOPED_TRACE(editing ? "module panel" : "play panel");
                if (editing) {
                    ASSERT_TRUE(g.editModule());
                }
                std::vector<Plate> menu;
                collectPlates(*g.scene().find("MenuButton"), menu);
                ASSERT_FALSE(menu.empty());
                const Plate& plate = menu.front();
                ASSERT_EQ(plate.name, "Options");
                EXPECT_TRUE(g.buttons().takesPress("Options"));
                for (const Plate& b : g.plates(editing))
                    EXPECT_FALSE(overlaps(plate, b)) << "MENU covers " << b.name;
            }
            g.press("Options");
            EXPECT_EQ(g.s->world().camera().position.y, kWindowsY);
            GameObject* window = g.scene().findWithTag(kTagOptions);
            ASSERT_TRUE(window);
            g.press("Exit");
            g.settle(120);
            EXPECT_EQ(g.scene().findWithTag(board::kTagLevel), nullptr);
            g.s->openLevel(bandBoard(), "");
            g.settle(60);
            EXPECT_FALSE(g.unitMenuActive());
            EXPECT_EQ(g.playMenuParam(), 2);
        }
}

// A tutorial can be skipped while the module it asked for is selected: MENU opens the options
// window over the module panel and "SKIP TUTORIAL" ends the lesson, on every screen and scale.
TEST(BandScale, TheTutorialCanBeSkippedWhileAModuleIsSelected) {
    const ParsedReplay parsed = parseReplayScript(
        "wait 0.5\ndrag @PushPull_icon @placePP1\nwait 0.5\ntap @Options\nwait 0.5\n"
        "tap @SkipTutorial\nwait 0.5\n");
    ASSERT_FALSE(parsed.error) << parsed.error->text();
    for (Screen screen : {kPortrait, kLandscape})
        for (int scale : {75, 100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            MemorySettingsStore store;
            store.setInt(kUiScaleKey, scale);
            GameSession s{{}, &store};
            fitCamera(s.world().camera(), screen.w, screen.h);
            s.step();
            ASSERT_TRUE(s.openLevel(2));
            s.step();
            GameObject* t = s.scene().findWithTag(kTagTutorial);
            ASSERT_NE(t, nullptr);
            s.scene().send(*t, "StartTutorial");
            HeadlessReplayInput input(s.headless(), s.world());
            const ReplayResult result = runReplay(s, input, parsed.script);
            ASSERT_FALSE(result.error) << result.error->text();
            EXPECT_TRUE(t->get<Tutorial>()->ended());
            EXPECT_EQ(s.world().camera().position.y,
                      bandStack(s.world()).on ? bandStack(s.world()).centre.y : kGameY);
            GameObject* panel = s.scene().findWithTag(board::kTagUnitMenu);
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->get<Animator>()->getBool("UnitMenuActive"));
        }
}

// The main menu grows with the scale as far as the view holds it, every control in the view.
TEST(BandScale, TheMainMenuGrowsAndStaysInTheView) {
    const struct {
        Screen screen;
        int scale;
        float atLeast, atMost;
    } cases[] = {{kPortrait, 200, 1.25f, 1.4f},
                 {kLandscape, 200, 1.25f, 1.4f},
                 {kLandscape, 125, 1.25f, 1.25f},
                 {kPortrait, 75, 0.75f, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.screen, c.scale));
        MemorySettingsStore store;
        store.setInt(kUiScaleKey, c.scale);
        GameSession s(std::filesystem::path{}, &store);
        Camera& cam = s.world().camera();
        fitCamera(cam, c.screen.w, c.screen.h);
        s.step();
        s.showMainMenu();
        for (int i = 0; i < 3; ++i) s.step();
        GameObject* menu = s.scene().find("MainMenu");
        ASSERT_TRUE(menu);
        EXPECT_GE(menu->localScale().x, c.atLeast);
        EXPECT_LE(menu->localScale().x, c.atMost);
        std::vector<Plate> plates;
        collectPlates(*menu, plates);
        ASSERT_GT(plates.size(), 5u);
        const float halfH = cam.halfHeight;
        const float halfW = halfH * static_cast<float>(c.screen.w) / static_cast<float>(c.screen.h);
        for (const Plate& b : plates) {
            SCOPED_TRACE(b.name);
            EXPECT_GE(b.lo.x, cam.position.x - halfW);
            EXPECT_LE(b.hi.x, cam.position.x + halfW);
            EXPECT_GE(b.lo.y, cam.position.y - halfH);
            EXPECT_LE(b.hi.y, cam.position.y + halfH);
        }
    }
}

}  // namespace
}  // namespace hm
