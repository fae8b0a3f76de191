#include "presentation/cam.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "editing/buttons.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"

namespace hm {

void Cam::awake() {
    Camera& cam = world().camera();
    scrH = static_cast<float>(cam.screenHeight);
    scrW = static_cast<float>(std::max(cam.screenWidth, 1));
    t = std::max(scrH / scrW * 5.6338f, 10.0f);
    cam.halfHeight = t;
    scene().viewChanged();
}

const MessageTable* Cam::messages() const {
    static const MessageTable table = MessageTable::of<Cam>({
        {"ShowTip", &Cam::ShowTip},
        {"CloseTip", &Cam::CloseTip},
        {"MoveToPos", &Cam::MoveToPos},
    });
    return &table;
}

void Cam::moveCamera(float y) {
    world().camera().position = {6.0f, y, -10.0f};
    // In the game band a grown band's stack may look a little higher or lower, zoomed out.
    fitBandView(world());
}

void Cam::ShowTip(const std::string& name) {
    const struct {
        const char* name;
        const TemplateRef* t;
        const char* window;
    } rows[] = {{"PushPull", &PushPullTip, "PushPullTip"},
                {"Mover", &MoverTip, "MoverTip"},
                {"Switcher", &SwitcherTip, "SwitcherTip"},
                {"Rotator", &RotatorTip, "RotatorTip"},
                {"Spinner", &SpinnerTip, "SpinnerTip"},
                {"Combiner", &CombinerTip, "CombinerTip"},
                {"MovingModules", &MovingModulesTip, "MovingModules"},
                {"SpeedPlayTip", &SpeedPlayTip, "SpeedPlayTip"},
                {"pModeTip", &pModeTip, "pModeTip"},
                {"UnitBTip", &UnitBTip, "UnitBTip"},
                {"Level26Tip", &Level26Tip, "Level26Tip"},
                {"Options", &Options, "Options"},
                {"mOptions", &mOptions, "mOptions"}};
    for (const auto& r : rows) {
        if (name != r.name || !*r.t) continue;
        GameObject& w = scene().instantiate(**r.t, {6.0f, kWindowsY, 0}, 0);
        w.setName(r.window);
        go = w.ref();
    }
    moveCamera(kWindowsY);
}

void Cam::CloseTip() {
    GameObject* w = scene().get(go);
    if (!w) return;
    if (w->name() == "mOptions") moveCamera(kMainMenuY);
    if (w->name() == "Options") moveCamera(kGameY);
    if (w->hasTag(kTagTip)) moveCamera(kGameY);
    scene().destroy(*w);
}

void Cam::MoveToPos(const std::string& view) {
    if (view == "Go") {
        go2();
        return;
    }
    if (view == "CloudDownload") {
        if (CloudDownload) {
            GameObject& w = scene().instantiate(*CloudDownload);
            w.setName("CloudDownload");
            go = w.ref();
        }
        posY = kWindowsY;
        world().time().setTimeScale(1);
    } else if (view == "Leaderboard") {
        // The game services made the window in the band already.
        if (GameObject* w = scene().findWithTag("Leaderboard")) go = w->ref();
        posY = kWindowsY;
    } else if (view == "MainMenu") {
        posY = kMainMenuY;
        world().time().setTimeScale(1);
    } else if (view == "LevelSelect") {
        if (LevelsMenu) go = scene().instantiate(*LevelsMenu, {6.0f, kLevelSelectY, 0}).ref();
        posY = kLevelSelectY;
    } else if (view == "Game") {
        posY = kGameY;
    } else {
        return;
    }
    requestSound(world(), "TransitionPlay");
    if (GameObject* fader = scene().get(Fader)) {
        fader->setActive(true);
        return;
    }
    // No fader in this scene: the dark moment is now.
    go2();
}

void Cam::go2() {
    const float y = world().camera().position.y;
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    // The game band's view may stand off its centre (see fitBandView), never by half a band.
    const bool inGame = std::fabs(y - kGameY) < 12.0f;
    if (inGame && posY != kMainMenuY && cam) scene().send(*cam, "FullResetLevel");
    if (y == kWindowsY && posY != kMainMenuY) {
        if (scene().findWithTag(board::kTagLevel) && cam) scene().send(*cam, "FullResetLevel");
        if (GameObject* options = scene().findWithTag(kTagOptions)) {
            scene().destroy(*options);
            world().time().setTimeScale(1);
        }
    }
    moveCamera(posY);
    if (world().camera().position.y != kLevelSelectY)
        if (GameObject* menu = scene().findWithTag(kTagLevelsMenu)) scene().destroy(*menu);
}

}  // namespace hm
