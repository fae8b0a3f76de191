/*
 * Moves the camera between views stacked as horizontal bands along y, and hides and blocks what
 * lies outside the band shown. MoveToPos stores the destination in posY and prepares its window;
 * go2 makes the move, at once or, where a fader exists, when the message "Go" arrives. ShowTip and
 * CloseTip move directly, sharing the open window through go. Each move passes through moveCamera,
 * which also places the bars, while BandFrame's update follows later view changes and swallows
 * presses that begin on the bars.
 */
#include "presentation/cam.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "editing/buttons.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"

namespace hm {

void Cam::awake() {
    Camera& cam = world().camera();
    scrH = static_cast<float>(cam.screenHeight);
    scrW = static_cast<float>(std::max(cam.screenWidth, 1));
    // Narrow screens get a taller view so that enough width stays visible: 1080 by 1920 gives
    // about 10.02, while 1920 by 1080 gives 3.17 and is raised to 10.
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

// Picks the band whose centre is nearest the camera and cuts halfway to each neighbour: centres at
// 0 and 30 would meet at 15. This relies on kBands being in ascending order; on a tie the lower
// band wins.
BandSpan shownBandSpan(World& world) {
    const Camera& cam = world.camera();
    // The bands from the bottom up.
    constexpr float kBands[] = {kMainMenuY, kLevelSelectY, kGameY, kWindowsY};
    constexpr std::size_t n = std::size(kBands);
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (std::fabs(cam.position.y - kBands[i]) < std::fabs(cam.position.y - kBands[at])) at = i;
    // Stands in for the missing neighbour below the lowest band and above the highest.
    constexpr float kOpen = 1e6f;
    BandSpan span{at > 0 ? (kBands[at - 1] + kBands[at]) * 0.5f : -kOpen,
                  at + 1 < n ? (kBands[at] + kBands[at + 1]) * 0.5f : kOpen};
    // A stack that zoomed the game band's view out did so because the screen is short of
    // height: that view reaches no neighbour, and all of it is the band's.
    if (kBands[at] == kGameY && bandStack(world).on && bandStack(world).zoom > 1.0f) {
        // The span may only grow here, never shrink below the halfway cuts.
        span.bottom = std::min(span.bottom, cam.position.y - cam.halfHeight);
        span.top = std::max(span.top, cam.position.y + cam.halfHeight);
    }
    return span;
}

// During a swallowed press each frame has to run, or the release would be missed.
int BandFrame::quietFrames(float, int) const {
    return swallowing_ ? 0 : kAlwaysQuiet;
}

// Holds the values that decide whether the bars are still right. Anything new that placement
// depends on belongs here too, or update() will return early and leave the bars stale.
BandFrame::ViewKey BandFrame::viewNow() const {
    const Camera& cam = world().camera();
    return {cam.position.x,  cam.position.y,   cam.halfHeight,
            cam.screenWidth, cam.screenHeight, uiScale(world())};
}

void BandFrame::update() {
    Input& in = world().input();
    // Most frames nothing is pressed and the view stands still: the bars are where they were.
    const ViewKey view = viewNow();
    if (!in.pointerWentDown && !swallowing_ && view == viewPlaced_) return;
    const BandSpan span = shownBandSpan(world());
    if (in.pointerWentDown) {
        const float y = world().camera().screenToWorld(in.pointerScreen).y;
        // Decided once, when the press begins: dragging onto or off a bar afterwards changes
        // nothing.
        swallowing_ = y < span.bottom || y > span.top;
    }
    if (swallowing_) {
        // The whole press, from down to up, is kept from the behaviours that read it later.
        const bool released = in.pointerWentUp;
        // The release is copied before this line erases it. A press and release within one frame
        // are swallowed together, and swallowing ends in the same update.
        in.pointerWentDown = in.pointerIsDown = in.pointerWentUp = false;
        if (released) swallowing_ = false;
    }
    if (view == viewPlaced_) return;
    placeBars(span);
    viewPlaced_ = view;
}

// Places the bars at once instead of waiting for update(), and records the view so that the next
// update does not repeat the work.
void BandFrame::placeBars() {
    placeBars(shownBandSpan(world()));
    viewPlaced_ = viewNow();
}

void BandFrame::placeBars(const BandSpan& span) {
    const Camera& cam = world().camera();
    // Each bar reaches from its edge of the span well past the view.
    const float reach = std::max(cam.halfHeight * 4.0f, 100.0f);
    // Scales the reach by the screen's aspect: a half height of 10 gives a reach of 100, and at
    // 1080 by 1920 a width of 56.25, doubled below to 112.5.
    const float width = reach * static_cast<float>(std::max(cam.screenWidth, 1)) /
                        static_cast<float>(std::max(cam.screenHeight, 1));
    auto place = [&](ObjectRef ref, float edge, float outward) {
        GameObject* bar = scene().get(ref);
        if (!bar) return;
        // Moving the centre out by half the reach puts the inner side on the edge: a top edge at
        // 20 with reach 100 centres the bar at 70.
        bar->setPosition({cam.position.x, edge + outward * reach * 0.5f, 0});
        if (auto* sr = bar->get<SpriteRenderer>()) sr->size = {width * 2.0f, reach};
    };
    place(topBar, span.top, 1);
    place(bottomBar, span.bottom, -1);
}

void placeBandFrame(World& world) {
    if (GameObject* o = world.scene().find(kBandFrameName))
        if (auto* frame = o->get<BandFrame>()) frame->placeBars();
}

// The order matters: the fit starts from the new position, and the bars are measured from the
// fitted view.
void Cam::moveCamera(float y) {
    world().camera().position = {6.0f, y, -10.0f};
    // In the game band a grown band's stack may look a little higher or lower, zoomed out.
    fitBandView(world());
    placeBandFrame(world());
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
        // A row whose template is not set is passed over.
        if (name != r.name || !*r.t) continue;
        GameObject& w = scene().instantiate(**r.t, {6.0f, kWindowsY, 0}, 0);
        // CloseTip reads this name to choose where the camera returns, so "Options" and "mOptions"
        // must match there.
        w.setName(r.window);
        go = w.ref();
    }
    moveCamera(kWindowsY);
}

// The window decides the way back: the main menu for "mOptions", the game for "Options" or a tip.
// It is destroyed last because its name and tag are read first.
void Cam::CloseTip() {
    GameObject* w = scene().get(go);
    if (!w) return;
    if (w->name() == "mOptions") moveCamera(kMainMenuY);
    if (w->name() == "Options") moveCamera(kGameY);
    if (w->hasTag(kTagTip)) moveCamera(kGameY);
    scene().destroy(*w);
}

// First half of a change of view. Only posY carries the destination over to go2, so a second
// request before "Go" replaces the first.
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
        // Created before the camera moves, so the menu is in place on arrival; go2 removes it when
        // the camera ends up elsewhere.
        if (LevelsMenu) go = scene().instantiate(*LevelsMenu, {6.0f, kLevelSelectY, 0}).ref();
        posY = kLevelSelectY;
    } else if (view == "Game") {
        posY = kGameY;
    } else {
        // An unknown view leaves posY alone and starts neither sound nor fade.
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

// Second half of the change. The tests look at the band being left, so they must run before
// moveCamera overwrites the position.
void Cam::go2() {
    const float y = world().camera().position.y;
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    // The game band's view may stand off its centre (see fitBandView), never by half a band.
    const bool inGame = std::fabs(y - kGameY) < 12.0f;
    // Leaving the game band resets the level, except on the way to the main menu.
    if (inGame && posY != kMainMenuY && cam) scene().send(*cam, "FullResetLevel");
    if (y == kWindowsY && posY != kMainMenuY) {
        if (scene().findWithTag(board::kTagLevel) && cam) scene().send(*cam, "FullResetLevel");
        // An options window still open is removed here without CloseTip, and time returns to
        // normal speed.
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
