// Every control of every view and window lies inside the visible rectangle, on phone and desktop
// screens, upright and on their side; on the level select no other page's buttons are in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "persistence/page_view.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "presentation/cam.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "test_support.hpp"

namespace hm {
namespace {

using test::Screen;
using test::where;
constexpr const auto& kScreens = test::kScreenShapes;

// Edges in world units with y pointing up, so bottom is the smaller y. The helpers below pass the
// sides in the order left, right, bottom, top.
struct Box {
    float left, right, bottom, top;
};

Box shown(const Camera& cam) {
    const float halfH = cam.halfHeight;
    // The width follows from the screen's shape: a half-height of 10 on a 1920 x 1080 screen gives
    // a half-width of about 17.78. Both sizes are cast first, since whole-number division would
    // cut the ratio down to 1.
    const float halfW =
        halfH * static_cast<float>(cam.screenWidth) / static_cast<float>(cam.screenHeight);
    return {cam.position.x - halfW, cam.position.x + halfW, cam.position.y - halfH,
            cam.position.y + halfH};
}

// The drawn extent of an object's own sprite, turned or not (a square bound of the turn).
Box extent(const GameObject& o, const SpriteRenderer& sr) {
    const Vec2 scale = o.lossyScale();
    // A mirrored object has a negative scale; without the absolute value its left and right edges
    // would change places and the comparisons would fail.
    float hx = std::abs(sr.size.x * scale.x) * 0.5f, hy = std::abs(sr.size.y * scale.y) * 0.5f;
    // A turn of 0 or 180 degrees leaves the extents as they are. For other angles the larger half
    // serves both axes: a 4 x 1 sprite turned by 90 degrees counts as 4 x 4.
    if (std::fmod(std::abs(o.rotation()), 180.0f) > 0.01f) hx = hy = std::max(hx, hy);
    const Vec2 c = o.position().xy();
    return {c.x - hx, c.x + hx, c.y - hy, c.y + hy};
}

bool inside(const Box& b, const Box& view) {
    // The camera is fitted so that the band just touches the screen's edge, so a plate flush with
    // that edge may miss it by a rounding error.
    constexpr float kSlack = 1e-3f;
    return b.left >= view.left - kSlack && b.right <= view.right + kSlack &&
           b.bottom >= view.bottom - kSlack && b.top <= view.top + kSlack;
}
// Separation along one axis is enough, and touching edges count as apart. This is not the opposite
// of inside(): a box cut by the view's edge is neither, which is why the level select tests use
// both.
bool apart(const Box& b, const Box& view) {
    return b.right <= view.left || b.left >= view.right || b.top <= view.bottom ||
           b.bottom >= view.top;
}

// A control has a layer for taps, a trigger area to receive them and a sprite to measure. The
// sprite test comes with the rest because collectOutside() dereferences the renderer as soon as
// this returns true.
bool isControl(const GameObject& o) {
    return (o.layer() == board::kControlsLayer || o.layer() == board::kPaletteLayer) &&
           !o.triggerAreas().empty() && o.get<SpriteRenderer>();
}

// Every shown control below root (and root itself), by name, whose plate is not wholly inside.
void collectOutside(const GameObject& o, const Box& view, std::vector<std::string>& out) {
    // An inactive object ends the walk for its whole subtree, so hidden panels are not measured.
    if (!o.activeInHierarchy()) return;
    if (isControl(o) && !inside(extent(o, *o.get<SpriteRenderer>()), view)) out.push_back(o.name());
    for (const GameObject* c : o.children()) collectOutside(*c, view, out);
}
// Names are returned instead of a yes or no so that a failed comparison with the empty list prints
// the controls that stick out. A null root also gives an empty list.
std::vector<std::string> outside(const GameObject* root, const Box& view) {
    std::vector<std::string> out;
    if (root) collectOutside(*root, view, out);
    return out;
}

// The session holds a pointer to the store, so the store is declared first: members are destroyed
// in reverse order and the session goes before it.
struct Game {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;
    explicit Game(Screen screen) {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        // The camera gets the tested shape before the first frame and before the menu is shown, so
        // whatever reads the screen's shape on the way sees the right one.
        fitCamera(s->world().camera(), screen.w, screen.h);
        s->step();
        s->showMainMenu();
        settle(2);
    }
    Scene& scene() const { return s->scene(); }
    Camera& camera() const { return s->world().camera(); }
    Box view() const { return shown(camera()); }
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    void toCamera(const char* message, const std::string& arg, int frames) {
        test::toCamera(*s, message, arg, frames);
    }
};

TEST(ScreensLayout, TheMainMenuAndEveryWindowFitTheScreen) {
    const char* windows[] = {"PushPull",   "Mover",         "Switcher",     "Rotator",  "Spinner",
                             "Combiner",   "MovingModules", "SpeedPlayTip", "pModeTip", "UnitBTip",
                             "Level26Tip", "Options",       "mOptions"};
    for (Screen screen : kScreens) {
        SCOPED_TRACE(where(screen));
        Game g(screen);
        EXPECT_EQ(outside(g.scene().find("MainMenu"), g.view()), std::vector<std::string>{});
        for (const char* name : windows) {
            SCOPED_TRACE(name);
            g.toCamera("ShowTip", name, 2);
            // The window is reached through the camera's reference, because the argument of
            // ShowTip is not always the window's name and a control may share it.
            GameObject* window =
                g.scene().get(g.scene().findWithTag(board::kTagMainCamera)->get<Cam>()->go);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(outside(window, g.view()), std::vector<std::string>{});
            // The card behind the controls is on the screen too, and holds every control.
            if (GameObject* card = window->child("card")) {
                const Box cardBox = extent(*card, *card->get<SpriteRenderer>());
                EXPECT_TRUE(inside(cardBox, g.view()));
                // The same check with the card in place of the screen: a control that is on the
                // screen but hangs over the card's edge is reported here.
                EXPECT_EQ(outside(window, cardBox), std::vector<std::string>{});
            }
            // A help window's picture stands clear above its lines of text.
            if (GameObject* picture = window->child("picture")) {
                // Both start at the far end of their range, so the first part and the first line
                // replace them. A label's position is its middle, hence the half height added to
                // reach its top.
                float pictureBottom = 1e9f, linesTop = -1e9f;
                for (const GameObject* part : picture->children())
                    pictureBottom =
                        std::min(pictureBottom, extent(*part, *part->get<SpriteRenderer>()).bottom);
                for (const GameObject* line : window->children())
                    if (line->name() == "line")
                        linesTop = std::max(
                            linesTop, line->position().y + line->get<TextLabel>()->height * 0.5f);
                EXPECT_GT(pictureBottom, linesTop);
            }
            // Each window is closed before the next one opens, so the windows are measured one at
            // a time.
            g.toCamera("CloseTip", "", 2);
        }
    }
}

TEST(ScreensLayout, EachLevelSelectPageShowsItsOwnButtonsWhollyAndNoOthers) {
    for (Screen screen : kScreens) {
        SCOPED_TRACE(where(screen));
        Game g(screen);
        g.toCamera("MoveToPos", "LevelSelect", 150);
        GameObject* menu = g.scene().findWithTag(kTagLevelsMenu);
        ASSERT_NE(menu, nullptr);
        PageView* pv = g.scene().findWithTag(kTagPageView)->get<PageView>();
        for (int page = 0; page < pv->pageCount; ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            pv->GlideTo(page);
            // The glide takes many frames; the view and the boxes are read only after it, or
            // buttons still on their way would be reported as cut or foreign.
            g.settle(120);
            const Box view = g.view();
            std::vector<std::string> cut, foreign;
            for (GameObject* b : g.scene().findAllWithTag("LevelButton")) {
                const int level = std::stoi(b->name());
                // The plate is measured on the "Locked" child whatever the level's state, since
                // extent() does not ask whether the object is active.
                const GameObject* face = b->child("Locked");
                const Box box = extent(*face, *face->get<SpriteRenderer>());
                // Twenty levels to a page, pages counted from 0: level 20 gives 19 / 20 = 0 and
                // level 21 gives 20 / 20 = 1.
                if ((level - 1) / 20 == page) {
                    if (!inside(box, view)) cut.push_back(b->name());
                } else if (!apart(box, view)) {
                    foreign.push_back(b->name());
                }
            }
            EXPECT_EQ(cut, std::vector<std::string>{});
            EXPECT_EQ(foreign, std::vector<std::string>{});
            EXPECT_EQ(outside(menu, view).size(), 0u)
                << "a marker or the way back is off the screen";
        }
    }
}

TEST(ScreensLayout, TurningTheScreenOnTheLevelSelectKeepsThePagesApart) {
    // Shown upright, then the window is made wide (and back), page 3 in view.
    Game g({540, 960});
    g.toCamera("MoveToPos", "LevelSelect", 150);
    PageView* pv = g.scene().findWithTag(kTagPageView)->get<PageView>();
    // Pages count from 0, so 2 is the third page, levels 41 to 60.
    pv->GlideTo(2);
    g.settle(120);
    for (Screen screen : {Screen{1920, 1080}, Screen{2560, 1080}, Screen{540, 960}}) {
        SCOPED_TRACE(where(screen));
        fitCamera(g.camera(), screen.w, screen.h);
        // The new shape reaches the camera at once, but the objects that depend on it need frames
        // to move, so the boxes are measured after two steps.
        g.settle(2);
        const Box view = g.view();
        for (GameObject* b : g.scene().findAllWithTag("LevelButton")) {
            const GameObject* face = b->child("Locked");
            const Box box = extent(*face, *face->get<SpriteRenderer>());
            if ((std::stoi(b->name()) - 1) / 20 == 2)
                EXPECT_TRUE(inside(box, view)) << b->name();
            else
                EXPECT_TRUE(apart(box, view)) << b->name();
        }
    }
}

TEST(ScreensLayout, TheGameBandsPanelsFitTheScreen) {
    for (Screen screen : kScreens) {
        SCOPED_TRACE(where(screen));
        Game g(screen);
        // The same point is written into the solution text and tapped further down, so the tap
        // lands on the module that the text placed.
        const Vec2 module = test::at(2, 6);
        g.s->openLevel(
            test::levelFromFile("all_kinds.json"),
            "PushPull;0;1;False;1;" + std::to_string(module.x) + ";" + std::to_string(module.y));
        // The camera is set on the game band by hand, with no view change and no fade to wait for.
        g.camera().position = {6.0f, kGameY, -10.0f};
        g.settle(60);
        EXPECT_EQ(outside(g.scene().findWithTag(board::kTagPlayMenu), g.view()),
                  std::vector<std::string>{});
        EXPECT_EQ(outside(g.scene().findWithTag(board::kTagLevelIcons), g.view()),
                  std::vector<std::string>{});
        // The module panel, slid in by a tap on the module.
        g.s->headless().tapWorld(g.s->world().frameCount(), module);
        g.settle(60);
        GameObject* panel = g.scene().findWithTag(board::kTagUnitMenu);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(outside(panel, g.view()), std::vector<std::string>{});
        // The results panel, as a completed level shows it.
        if (GameObject* results = g.scene().find("LevelUnitsAnim")) {
            // The panel is switched on directly instead of by solving the level, so this covers
            // its layout and not the way it is brought up.
            results->setActive(true);
            g.settle(2);
            EXPECT_EQ(outside(results, g.view()), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace hm
