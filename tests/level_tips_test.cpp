// A level's own help buttons: shown in the play panel in the order its file names them, each
// opening its window, and gone with the board.
#include <gtest/gtest.h>

#include "band_support.hpp"
#include "presentation/cam.hpp"
#include "scene/game_band.hpp"

namespace hm::test {
namespace {

bool shown(Scene& scene, const char* name) {
    return scene.find(name) != nullptr;
}

TEST(LevelTips, TheLevelsButtonsStandInItsOrderOpenTheirWindowsAndLeaveWithTheBoard) {
    LevelDescription d = bandBoard();
    d.tips = {"UnitBTip", "MMTip"};
    BandGame g(d);
    const std::vector<Vec2> slots = levelTipSlots();
    ASSERT_TRUE(shown(g.scene(), "UnitBTip"));
    ASSERT_TRUE(shown(g.scene(), "MMTip"));
    EXPECT_LT(distance(g.where("UnitBTip"), slots[0]), 1e-3f);
    EXPECT_LT(distance(g.where("MMTip"), slots[1]), 1e-3f);
    for (const char* other : {"SpeedPlayTip", "pModeTip", "Level26Tip"})
        EXPECT_FALSE(shown(g.scene(), other)) << other;

    // Each opens its window, named as the windows band names it.
    const struct {
        const char* button;
        const char* window;
    } opens[] = {{"UnitBTip", "UnitBTip"}, {"MMTip", "MovingModules"}};
    for (const auto& o : opens) {
        g.press(o.button);
        Cam* cam = g.scene().findWithTag(board::kTagMainCamera)->get<Cam>();
        GameObject* window = g.scene().get(cam->go);
        ASSERT_NE(window, nullptr) << o.button;
        EXPECT_EQ(window->name(), o.window);
        EXPECT_EQ(g.s->world().camera().position.y, kWindowsY);
        g.press("CloseTip");
        EXPECT_EQ(g.s->world().camera().position.y, kGameY);
    }

    // Another level without tips: the buttons go with the old board.
    LevelDescription plain = bandBoard(31);
    g.s->openLevel(plain, "");
    g.settle();
    EXPECT_FALSE(shown(g.scene(), "UnitBTip"));
    EXPECT_FALSE(shown(g.scene(), "MMTip"));
}

}  // namespace
}  // namespace hm::test
