// The level select grows with the UI scale: at every scale and on every screen shape each page's
// buttons, the title, the score, the page indicator and the way back are on the screen and clear
// of each other, every level can be reached through the page indicator and tapped, and swipes
// follow the finger whatever the pages' scale.
#include "presentation/level_select_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "persistence/level_button.hpp"
#include "persistence/levels_menu.hpp"
#include "persistence/page_view.hpp"
#include "persistence/part_selector.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/message_tap.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/screen_fit.hpp"
#include "scene/game_session.hpp"
#include "test_support.hpp"

namespace hm {
namespace {

using test::Screen;
using test::where;
constexpr const auto& kScreens = test::kScreenShapes;
const int kScales[] = {75, 100, 125, 150, 175, 200};
constexpr int kLevels = 121;

LevelSelectLayout layoutFor(Screen s, int scale) {
    const float halfH = fitHalfHeight(s.w, s.h);
    const float halfW = halfH * static_cast<float>(s.w) / static_cast<float>(s.h);
    return levelSelectLayout({halfW * 0.97f, halfH * 0.97f}, halfW,
                             static_cast<float>(scale) / 100.0f, kLevels);
}

TEST(LevelSelectScale, TheGridGrowsWithTheScaleAndHoldsEveryLevel) {
    for (Screen screen : kScreens)
        for (int scale : kScales) {
            SCOPED_TRACE(where(screen, scale));
            const LevelSelectLayout l = layoutFor(screen, scale);
            const float wanted = static_cast<float>(scale) / 100.0f;
            EXPECT_FLOAT_EQ(l.gridScale, wanted) << "the level buttons grow all the way";
            EXPECT_LE(l.perPage, kLevelMaxPerPage);
            EXPECT_EQ(l.perPage, l.columns * l.rows);
            EXPECT_GE(l.pages * l.perPage, kLevels);
            EXPECT_LT((l.pages - 1) * l.perPage, kLevels) << "no empty page";
            // The title, score and buttons grow too, never past the scale asked for.
            EXPECT_LE(l.caption.scale, wanted + 1e-4f);
            if (wanted > 1) {
                EXPECT_GT(l.caption.scale, 1.1f);
            }
            if (wanted <= 1) {
                EXPECT_FLOAT_EQ(l.caption.scale, wanted);
            }
            EXPECT_EQ(l.mainMenu.scale, l.caption.scale);
            // A larger scale never puts more buttons on a page.
            if (scale > kScales[0]) {
                EXPECT_LE(l.perPage, layoutFor(screen, scale - 25).perPage);
            }
        }
}

struct LayoutCase {
    Screen screen;
    int scale;
    bool inlineChrome;
    int columns, rows, pages;
    bool dots;
};

TEST(LevelSelectScale, EachShapeHasItsOwnArrangement) {
    const LayoutCase cases[] = {
        // A phone and a desktop at 100% and 75% show the four by five pages of a phone.
        {{540, 960}, 100, false, 4, 5, 7, true},
        {{540, 960}, 75, false, 4, 5, 7, true},
        {{1920, 1080}, 100, false, 4, 5, 7, true},
        // The phone gives up columns and rows as the buttons grow: the width is the limit.
        {{540, 960}, 125, false, 3, 4, 11, true},
        {{540, 960}, 200, false, 2, 2, 31, false},
        // A tablet has the height for a third row: the space between the parts does not grow.
        {{1536, 2048}, 150, false, 3, 3, 14, true},
        // The desktop puts the title and the buttons on a line each and keeps wide pages.
        {{1920, 1080}, 150, true, 5, 4, 7, true},
        {{1920, 1080}, 200, true, 6, 3, 7, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(where(c.screen, c.scale));
        const LevelSelectLayout l = layoutFor(c.screen, c.scale);
        EXPECT_EQ(l.inlineChrome, c.inlineChrome);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.pages, c.pages);
        EXPECT_EQ(l.dots, c.dots);
    }
}

struct Box {
    std::string name;
    float left, right, bottom, top;
};

bool inside(const Box& b, const Box& view) {
    constexpr float kSlack = 1e-3f;
    return b.left >= view.left - kSlack && b.right <= view.right + kSlack &&
           b.bottom >= view.bottom - kSlack && b.top <= view.top + kSlack;
}
bool apart(const Box& a, const Box& b) {
    return a.right <= b.left || a.left >= b.right || a.top <= b.bottom || a.bottom >= b.top;
}

Box spriteBox(const GameObject& o) {
    const SpriteRenderer& sr = *o.get<SpriteRenderer>();
    const Vec2 s = o.lossyScale();
    const float hx = std::abs(sr.size.x * s.x) * 0.5f, hy = std::abs(sr.size.y * s.y) * 0.5f;
    const Vec2 c = o.position().xy();
    return {o.name(), c.x - hx, c.x + hx, c.y - hy, c.y + hy};
}

// A line of text, as wide as the headless canvas measures it (six tenths of its height a
// letter, wider than the window's font draws it).
Box textBox(const GameObject& o) {
    const TextLabel& t = *o.get<TextLabel>();
    const float h = t.height * std::abs(o.lossyScale().y);
    const float w = 0.6f * h * static_cast<float>(t.text.size());
    const Vec2 c = o.position().xy();
    const float left = t.align == TextLabel::Align::Left    ? c.x
                       : t.align == TextLabel::Align::Right ? c.x - w
                                                            : c.x - w * 0.5f;
    return {o.name(), left, left + w, c.y - h * 0.5f, c.y + h * 0.5f};
}

struct LevelSelect {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;
    std::unique_ptr<MessageTap> tap;

    LevelSelect(Screen screen, int scale) {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        fitCamera(camera(), screen.w, screen.h);
        s->step();
        s->showMainMenu();
        setUiScale(world(), scale);
        settle(2);
        toCamera("MoveToPos", "LevelSelect", 150);
        // Every level open and the cloud copy's button shown: all of it must fit.
        for (GameObject* b : scene().findAllWithTag(kTagLevelButton)) scene().send(*b, "OpenLevel");
        if (GameObject* menu = scene().findWithTag(kTagLevelsMenu))
            scene().send(*menu, "ShowCloudDownload");
        tap = std::make_unique<MessageTap>(scene());
        settle(2);
    }
    Scene& scene() const { return s->scene(); }
    World& world() const { return s->world(); }
    Camera& camera() const { return world().camera(); }
    long long now() const { return world().frameCount(); }
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    void toCamera(const char* message, const std::string& arg, int frames) {
        test::toCamera(*s, message, arg, frames);
    }
    PageView& view() const { return *scene().findWithTag(kTagPageView)->get<PageView>(); }
    const LevelSelectLayout& layout() const {
        return scene().findWithTag(kTagLevelsMenu)->get<LevelSelectScale>()->shown();
    }
    int sent(const std::string& message) const {
        int n = 0;
        for (const auto& m : tap->sent()) n += m.message == message;
        return n;
    }
    Box shown() const {
        const Camera& cam = camera();
        const float halfH = cam.halfHeight;
        const float halfW =
            halfH * static_cast<float>(cam.screenWidth) / static_cast<float>(cam.screenHeight);
        return {"view", cam.position.x - halfW, cam.position.x + halfW, cam.position.y - halfH,
                cam.position.y + halfH};
    }
    Vec2 at(const std::string& name) const { return scene().find(name)->position().xy(); }
    void tapAt(Vec2 p, int frames) {
        s->headless().tapWorld(now(), p);
        settle(frames);
    }
    // Press at from, move to `to` over `steps` frames (pausing at the middle to look), release.
    void drag(Vec2 from, Vec2 to, int steps, int after = 60) {
        const long long f = now();
        s->headless().add({f, PointerEvent::Kind::Down, camera().worldToScreen(from)});
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            s->headless().add(
                {f + i, PointerEvent::Kind::Move, camera().worldToScreen(from + (to - from) * t)});
        }
        s->headless().add({f + steps + 1, PointerEvent::Kind::Up, camera().worldToScreen(to)});
        settle(steps + after);
    }
    // The shown page markers by name "page": the dots in order, or the two arrows.
    std::vector<GameObject*> markers() const {
        std::vector<GameObject*> out;
        for (GameObject* o : scene().findAllWithTag(board::kTagButton))
            if (o->name() == "page") out.push_back(o);
        return out;
    }
    // The arrow that turns to the next page, when the count is shown.
    GameObject* nextArrow() const {
        for (GameObject* m : markers())
            if (m->get<PartSelector>()->page == view().page() + 1 &&
                m->position().x > at("pageCount").x)
                return m;
        return nullptr;
    }
};

// Everything the level select shows at rest on page `page`: its own level buttons, the title,
// score, page indicator and the two buttons; each inside the view and clear of the others.
void checkPage(LevelSelect& g, int page, std::set<int>& reached) {
    const Box view = g.shown();
    std::vector<Box> parts;
    std::vector<std::string> cut, foreign, unreachable, loose;
    for (GameObject* b : g.scene().findAllWithTag(kTagLevelButton)) {
        const int level = std::stoi(b->name());
        const Box face = spriteBox(*b->child("UnLocked"));
        if (g.layout().pageOf(level) != page) {
            if (!apart(face, view)) foreign.push_back(b->name());
            continue;
        }
        if (!inside(face, view)) cut.push_back(b->name());
        parts.push_back(face);
        // A tap on its middle finds this button and no other.
        const TriggerArea* hit =
            g.world().physics().overlapPoint(b->position().xy(), static_cast<std::uint32_t>(-1));
        if (!hit || &hit->gameObject() != b)
            unreachable.push_back(b->name());
        else
            reached.insert(level);
        // Its number, par and best marks stay on the button.
        for (const char* mark : {"LvlCounter", "LvlPar", "LvlScore"})
            if (const GameObject* m = b->child(mark); m && m->activeInHierarchy())
                if (!inside(textBox(*m), face)) loose.push_back(b->name() + "/" + mark);
        if (const GameObject* m = b->child("ParMark"))
            if (!inside(spriteBox(*m), face)) loose.push_back(b->name() + "/ParMark");
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(foreign, std::vector<std::string>{});
    EXPECT_EQ(unreachable, std::vector<std::string>{});
    EXPECT_EQ(loose, std::vector<std::string>{});
    GameObject* menu = g.scene().findWithTag(kTagLevelsMenu);
    for (const GameObject* c : menu->children()) {
        if (!c->activeInHierarchy()) continue;
        if (c->get<TextLabel>())
            parts.push_back(textBox(*c));
        else if (c->get<SpriteRenderer>() && !c->triggerAreas().empty())
            parts.push_back(spriteBox(*c));
    }
    std::vector<std::string> off, overlapping;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!inside(parts[i], view)) off.push_back(parts[i].name);
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (!apart(parts[i], parts[j]))
                overlapping.push_back(parts[i].name + " & " + parts[j].name);
    }
    EXPECT_EQ(off, std::vector<std::string>{});
    EXPECT_EQ(overlapping, std::vector<std::string>{});
}

TEST(LevelSelectScale, EveryLevelIsOnScreenAndTappableThroughThePageIndicatorAtEveryScale) {
    for (Screen screen : kScreens)
        for (int scale : kScales) {
            SCOPED_TRACE(where(screen, scale));
            LevelSelect g(screen, scale);
            const LevelSelectLayout& l = g.layout();
            const LevelSelectLayout expected = layoutFor(screen, scale);
            ASSERT_EQ(l.perPage, expected.perPage);
            ASSERT_EQ(l.dots, expected.dots);
            ASSERT_EQ(g.view().pageCount, l.pages);
            std::set<int> reached;
            for (int page = 0; page < l.pages; ++page) {
                SCOPED_TRACE("page " + std::to_string(page + 1));
                if (page > 0) {
                    // A dot for each page, or the arrow to the next one.
                    const std::vector<GameObject*> markers = g.markers();
                    GameObject* marker = nullptr;
                    if (l.dots) {
                        ASSERT_EQ(markers.size(), static_cast<std::size_t>(l.pages));
                        marker = markers[static_cast<std::size_t>(page)];
                    } else {
                        ASSERT_EQ(markers.size(), page == 1 ? 1u : 2u) << "no way back from 1";
                        marker = g.nextArrow();
                    }
                    ASSERT_NE(marker, nullptr);
                    g.tapAt(marker->position().xy(), 60);
                }
                ASSERT_EQ(g.view().page(), page);
                if (!l.dots) {
                    EXPECT_EQ(g.scene().find("pageCount")->get<TextLabel>()->text,
                              std::to_string(page + 1) + " / " + std::to_string(l.pages));
                }
                checkPage(g, page, reached);
            }
            EXPECT_EQ(reached.size(), static_cast<std::size_t>(kLevels));
            EXPECT_EQ(g.sent("LoadLevel"), 0);
        }
}

TEST(LevelSelectScale, SwipesFollowTheFingerAndTapsOpenALevelAtEveryScale) {
    for (Screen screen : {Screen{540, 960}, Screen{1920, 1080}})
        for (int scale : {75, 100, 200}) {
            SCOPED_TRACE(where(screen, scale));
            LevelSelect g(screen, scale);
            const LevelSelectLayout& l = g.layout();
            const float drawnPage = l.pageWidth * l.gridScale;
            // From the top row, the first button carried left; halfway it is still under the
            // finger (the pages move as far as the finger, whatever their scale).
            const Vec2 from = g.at("1");
            const Vec2 to = from - Vec2{0.3f * drawnPage, 0};
            g.drag(from, to, 10, 0);
            const Vec2 finger = g.camera().screenToWorld(g.world().input().pointerScreen);
            ASSERT_LT(finger.x, from.x - 0.1f * drawnPage) << "the finger is on its way";
            EXPECT_NEAR(g.at("1").x, finger.x, 1e-3f) << "the button stays under the finger";
            g.settle(60);
            EXPECT_EQ(g.view().page(), 1) << "three tenths of a page turns it";
            EXPECT_EQ(g.sent("LoadLevel"), 0) << "a swipe opens nothing";
            EXPECT_EQ(g.sent("PartChangePlay"), 1);
            // A drag from just under the grid carries nothing.
            const Vec2 under{g.camera().position.x, g.scene().find("PagedView")->position().y -
                                                        l.swipeHalfHeight() * l.gridScale - 0.1f};
            g.drag(under, under - Vec2{0.5f * drawnPage, 0}, 10);
            EXPECT_EQ(g.view().page(), 1);
            // A slow short drag springs back, a quick one of the same length flicks on.
            const std::string first = std::to_string(l.perPage + 1);
            const Vec2 p = g.at(first);
            g.drag(p, p + Vec2{0.1f * drawnPage, 0}, 40);
            EXPECT_EQ(g.view().page(), 1);
            g.drag(p, p + Vec2{std::min(0.1f * drawnPage, 2.0f), 0}, 3);
            EXPECT_EQ(g.view().page(), 0) << "a flick turns back";
            // Resting, the page is where the view put it; the first level's button opens it.
            EXPECT_FLOAT_EQ(g.scene().find("Pages")->localPosition().x, 0.0f);
            g.tapAt(g.at("1"), 5);
            EXPECT_EQ(g.sent("LoadLevel"), 1);
            // The press ring is as large as the button.
            const GameObject* ring = g.scene().find("LevelClickAnim");
            ASSERT_NE(ring, nullptr);
            const GameObject* face = g.scene().find("1")->child("UnLocked");
            const Box faceBox = spriteBox(*face);
            EXPECT_NEAR(ring->get<SpriteRenderer>()->size.x / (faceBox.right - faceBox.left),
                        2.2f / 2.1f, 1e-3f);
        }
}

TEST(LevelSelectScale, AHeldArrowTurnsOnePage) {
    LevelSelect g({540, 960}, 200);
    ASSERT_FALSE(g.layout().dots);
    GameObject* next = g.nextArrow();
    ASSERT_NE(next, nullptr);
    const Vec2 p = g.camera().worldToScreen(next->position().xy());
    const long long f = g.now();
    g.s->headless().add({f, PointerEvent::Kind::Down, p});
    g.s->headless().add({f + 40, PointerEvent::Kind::Up, p});
    g.settle(100);
    EXPECT_EQ(g.view().page(), 1);
    EXPECT_EQ(g.sent("PartChangePlay"), 1);
    // Aimed anew once the finger is up: the next tap turns one more.
    g.tapAt(g.nextArrow()->position().xy(), 60);
    EXPECT_EQ(g.view().page(), 2);
    // Past the last page there is nothing: the view stops there and its arrow is gone.
    g.view().GlideTo(1000);
    g.settle(60);
    EXPECT_EQ(g.view().page(), g.layout().pages - 1);
    EXPECT_EQ(g.nextArrow(), nullptr);
    EXPECT_EQ(g.markers().size(), 1u);
}

TEST(LevelSelectScale, ANewShapeOrScaleKeepsTheLevelsShownInView) {
    LevelSelect g({540, 960}, 200);
    // Page 6 of four: levels 21 to 24.
    g.view().GlideTo(5);
    g.settle(60);
    ASSERT_EQ(g.layout().pageOf(21), 5);
    fitCamera(g.camera(), 1920, 1080);
    g.settle(60);
    const Box view = g.shown();
    EXPECT_EQ(g.view().page(), g.layout().pageOf(21));
    EXPECT_TRUE(inside(spriteBox(*g.scene().find("21")->child("Locked")), view));
    EXPECT_EQ(g.sent("PartChangePlay"), 1) << "laid out anew without a page-turn sound";
    // A smaller scale while shown does the same: the page began with level 19.
    ASSERT_EQ(g.layout().perPage, 18);
    setUiScale(g.world(), 75);
    g.settle(2);
    EXPECT_EQ(g.view().page(), g.layout().pageOf(19));
    EXPECT_TRUE(inside(spriteBox(*g.scene().find("19")->child("Locked")), g.shown()));
}

TEST(LevelSelectScale, AMenuOpenedAtAnotherScaleReopensOnTheLevelsLastShown) {
    LevelSelect g({540, 960}, 200);
    g.view().GlideTo(5);  // levels 21 to 24
    g.settle(60);
    g.toCamera("MoveToPos", "MainMenu", 150);
    ASSERT_EQ(g.scene().findWithTag(kTagLevelsMenu), nullptr);
    setUiScale(g.world(), 100);
    g.toCamera("MoveToPos", "LevelSelect", 150);
    EXPECT_EQ(g.view().page(), 1) << "levels 21 to 40";
    // Back at the same scale it is the same page again.
    g.toCamera("MoveToPos", "MainMenu", 150);
    g.toCamera("MoveToPos", "LevelSelect", 150);
    EXPECT_EQ(g.view().page(), 1);
}

}  // namespace
}  // namespace hm
