/*
 * Drives a tutorial script one frame at a time. update() records the button control under a new
 * touch, serves the options controls, lets the derived script's step() react, and last moves the
 * visible hints to their controls. Placements come in separately, as trigger events handed to
 * placed(). The helpers turn a step's decision into effects: messages to tagged objects, hints
 * switched on and off, cells locked by slot number, handlers enabled on the camera. The frame's
 * touch, the stopwatch and the slot table are state that helpers and scripts share, so the order
 * inside update() matters.
 */
#include "tutorials/tutorial.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "editing/board_edit.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "modules/flag.hpp"
#include "persistence/level_record.hpp"
#include "persistence/notice_window.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"
#include "tutorials/tutorial_hint.hpp"

namespace hm {

const MessageTable* Tutorial::messages() const {
    static const MessageTable table = MessageTable::of<Tutorial>({
        {"StartTutorial", &Tutorial::StartTutorial},
        {"SkipTutorial", &Tutorial::SkipTutorial},
    });
    return &table;
}

void Tutorial::StartTutorial() {
    // The fader sends this at the end of every fade, the one into the level select after
    // "Exit" too: a script runs once per visit.
    if (started_) return;
    // Set before begin() runs, so running() already holds for whatever begin() calls, and a
    // repeated message stops at the guard above.
    started_ = true;
    begin();
    // A script that takes no input has done its whole job in begin(), so it ends here and update()
    // does not reach its step().
    if (!takesInput()) end();
}

void Tutorial::SkipTutorial() {
    // Before the start and after the end this does nothing, so a late message cannot change the
    // handlers again.
    if (!running()) return;
    for (auto& [name, ref] : hints) hide(name);
    // Slots that were given no cell yield null and are passed over.
    for (auto& g : grids)
        if (TriggerArea* a = g.get()) a->setEnabled(true);
    // As after any command: the dispatcher always, editing only while no run is on (the run
    // controller gives it back when the run stops).
    setHandlers(!runState(world()).onTest, !runState(world()).onTest, true);
    end();
}

// started_ stays set, so an ended script cannot be started again.
void Tutorial::end() {
    ended_ = true;
    timerStart = false;
}

bool Tutorial::hintShown(std::string_view name) const {
    auto it = hints.find(std::string(name));
    GameObject* h = it == hints.end() ? nullptr : scene().get(it->second);
    return h && h->activeSelf();
}

// While the script runs, each frame may bring a touch, stopwatch time or a hint to move, so none
// may be skipped. Otherwise update() returns at once.
int Tutorial::quietFrames(float, int) const {
    return running() ? 0 : kAlwaysQuiet;
}

void Tutorial::update() {
    if (!running()) return;
    // A tap lives for one frame. Without this, the step entered by one touch could take the same
    // touch as its own on the next frame.
    downHit_.clear();
    const Input& in = world().input();
    if (in.pointerWentDown) {
        pos = pointerWorld(world());
        TriggerArea* hit = world().physics().overlapPoint(pos, static_cast<std::uint32_t>(buttons));
        tap1 = hit ? hit->gameObject().ref() : ObjectRef{};
        if (hit) downHit_ = hit->gameObject().name();
    }
    serveOptions();
    // Exit and SkipTutorial end the script inside serveOptions(), and the same touch must not go
    // on to step().
    if (!running()) return;
    serveControls();
    // Time is added before step(), so a stopwatch started in a step counts from the next frame on.
    if (timerStart) timer += world().time().deltaTime();
    step();
    followControls();
}

void Tutorial::serveOptions() {
    if (downHit_.empty()) return;
    // Once finishOnOk() has set calc, the options tip no longer opens.
    if (downHit_ == "Options" && !calc) {
        camera("ShowTip", std::string("Options"));
    } else if (downHit_ == "CloseOptions") {
        camera("CloseTip");
        sound("OptionsPlay");
    } else if (downHit_ == "Exit") {
        camera("Stop");
        toTag(board::kTagDataManager, "SaveLevel", kNoScore);
        camera("MoveToPos", std::string("LevelSelect"));
        sound("OptionsPlay");
        // The level goes with the fade; nothing of the script should act on the level select.
        end();
    } else if (downHit_ == "CloudUpload") {
        // The window's cloud copy works as it does outside a tutorial.
        sound("OptionsPlay");
        toTag(board::kTagDataManager, "CloudUpload");
        noticeWhenCloudOff(world(), "SAVE TO CLOUD", "Nothing was sent to the cloud.");
    } else if (downHit_ == "SkipTutorial") {
        camera("CloseTip");
        sound("OptionsPlay");
        SkipTutorial();
    }
}

// This does not pass through update(), so a module can arrive between two steps. Scripts check
// `part` in placed() before they act on it.
void Tutorial::onTriggerEnter(GameObject& other) {
    if (!running() || !other.hasTag(board::kTagUnit)) return;
    placed(other);
}

bool Tutorial::touchedDown() const {
    return world().input().pointerWentDown;
}

bool Tutorial::touchedUp() const {
    return world().input().pointerWentUp;
}

bool Tutorial::tappedControl(std::string_view name) const {
    return !downHit_.empty() && downHit_ == name;
}

bool Tutorial::stopTapped() const {
    if (!tappedControl("Stop_icon")) return false;
    // The limit goes with the run-control row's panel: a UI scale above 100% grows the panel or
    // moves it beside the board, and a tap on the Stop control in its place there still counts.
    float limit = kStopTapLimitY;
    // An unrotated panel at the origin with scale 1.2, for example, raises the limit from 5.1 to
    // 6.12. Without the control or its parent the plain 5.1 stands.
    if (const GameObject* stop = scene().find("Stop_icon"); stop && stop->parent())
        limit = stop->parent()->transformPoint({0, kStopTapLimitY, 0}).y;
    return pos.y < limit;
}

// Works on the release, with its own hit test on the unit layer. `pos` and `tap1` are overwritten
// by any hit, even when the name or number then fails to match. Order 0 accepts any number; a
// module without a Flag counts as 0 and so matches no positive order.
GameObject* Tutorial::tappedModule(std::string_view name, int order) {
    if (!touchedUp()) return nullptr;
    pos = pointerWorld(world());
    TriggerArea* hit = world().physics().overlapPoint(pos, static_cast<std::uint32_t>(unitLayer));
    if (!hit) return nullptr;
    GameObject& module = hit->gameObject();
    tap1 = module.ref();
    if (module.name() != name) return nullptr;
    if (order > 0) {
        auto* flag = module.get<Flag>();
        counter = flag ? flag->counter : 0;
        if (counter != order) return nullptr;
    }
    return &module;
}

// A touch hides the hint and zeroes the stopwatch, which stands still while the finger is down;
// the release starts it, and 2 seconds later the hint returns. A caller that sets the stopwatch to
// 2, stopped, gets the hint on the next pass without any touch.
void Tutorial::placementHintLoop(std::string_view hint) {
    if (touchedDown()) {
        hide(hint);
        setStopwatch(0, false);
    }
    if (touchedUp()) timerStart = true;
    if (timer >= kHintReturnSeconds) {
        show(hint);
        setStopwatch(0, false);
    }
}

void Tutorial::show(std::string_view hint) {
    auto it = hints.find(std::string(hint));
    if (it == hints.end()) return;
    if (GameObject* h = scene().get(it->second)) {
        h->setActive(true);
        // Placed at once, because begin() and placed() also show hints, outside the pass that
        // update() makes over them.
        followControls();
    }
}

void Tutorial::hide(std::string_view hint) {
    auto it = hints.find(std::string(hint));
    if (it == hints.end()) return;
    if (GameObject* h = scene().get(it->second)) h->setActive(false);
}

void Tutorial::okToPlayMenu() {
    hide("tapOk");
    camera("ActivatePlayMenu");
    show("tapPlay");
    sound("SelectPlay");
}

void Tutorial::followControls() {
    const long long frame = world().frameCount();
    for (auto& [name, ref] : hints) {
        GameObject* h = scene().get(ref);
        if (!h || !h->activeSelf()) continue;
        auto c = hintControls.find(name);
        if (c == hintControls.end()) {
            pulseHint(*h, frame, false, nullptr, world().camera());
            continue;
        }
        // A control moves with its panel; the hint goes with it, and shows only while the
        // control is there to be touched.
        GameObject* control = scene().find(c->second);
        // When the control cannot be found, the hint keeps its last position and pulseHint gets
        // null for the control.
        if (control) h->setPosition(control->position());
        pulseHint(*h, frame, true, control, world().camera());
    }
}

// Marker and slot both run from 1 to 7 and need not be equal; lock() and unlock() later go by the
// slot. With no cell under the marker, the slot keeps what it held before.
void Tutorial::lockAnchor(int marker, int slot) {
    if (marker < 1 || marker > 7 || slot < 1 || slot > 7) return;
    GameObject* m = scene().get(markers[static_cast<std::size_t>(marker - 1)]);
    if (!m) return;
    TriggerArea* cell =
        world().physics().overlapPoint(m->position().xy(), static_cast<std::uint32_t>(grid));
    if (!cell) return;
    cell->setEnabled(false);
    grids[static_cast<std::size_t>(slot - 1)] = cell;
}

void Tutorial::lock(int slot) {
    if (slot < 1 || slot > 7) return;
    if (TriggerArea* a = grids[static_cast<std::size_t>(slot - 1)].get()) a->setEnabled(false);
}

void Tutorial::unlock(int slot) {
    if (slot < 1 || slot > 7) return;
    if (TriggerArea* a = grids[static_cast<std::size_t>(slot - 1)].get()) a->setEnabled(true);
}

// Sets all three at once, so a caller must pass the wanted state of each, not just the one it
// changes.
void Tutorial::setHandlers(bool dragging, bool placing, bool commands) {
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    if (!cam) return;
    if (auto* d = cam->get<Drag>()) d->setEnabled(dragging);
    if (auto* d = cam->get<Drop>()) d->setEnabled(placing);
    if (auto* b = cam->get<Buttons>()) b->setEnabled(commands);
}

// Touches Drop alone; Drag and Buttons stay as setHandlers() left them.
void Tutorial::setPlacing(bool on) {
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    if (auto* d = cam ? cam->get<Drop>() : nullptr) d->setEnabled(on);
}

void Tutorial::startPlacement() {
    setHandlers(false, true, false);
}

void Tutorial::camera(std::string_view message, const Arg& arg) {
    toTag(board::kTagMainCamera, message, arg);
}

void Tutorial::sound(const char* request) {
    toTag(board::kTagSoundManager, request);
}

void Tutorial::toObject(ObjectRef target, std::string_view message, const Arg& arg) {
    scene().send(target, message, arg);
}

// With no object of that tag the message is dropped without notice.
void Tutorial::toTag(std::string_view tag, std::string_view message, const Arg& arg) {
    if (GameObject* o = scene().findWithTag(tag)) scene().send(*o, message, arg);
}

// The module is kept as a reference and looked up again for the last message, so the second Select
// is skipped if the object is gone by then.
void Tutorial::selectModule(GameObject& module) {
    currentSelected = module.ref();
    scene().send(module, "Select");
    sound("SelectPlay");
    camera("SelectedUnit", module.ref());
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    if (auto* d = cam ? cam->get<Drag>() : nullptr)
        if (Animator* a = d->anim.get()) a->setBool("UnitMenuActive", true);
    // Once more: the panel opened above has just shown the module's state.
    if (GameObject* m = scene().get(currentSelected)) scene().send(*m, "Select");
}

bool Tutorial::finishOnOk() {
    if (!tappedControl("OK")) return false;
    hide("tapFinishLevel");
    toTag(board::kTagPlayMenu, "StartCalc");
    calc = true;
    sound("pModePlay");
    return true;
}

// A script that has not started yet counts too, so the input is already held before StartTutorial
// arrives. The cast picks the scripts out from other behaviours on the tagged objects.
bool tutorialHoldsInput(const Scene& scene) {
    for (GameObject* o : scene.findAllWithTag(kTagTutorial))
        for (Behaviour* b : o->behaviours())
            if (auto* t = dynamic_cast<Tutorial*>(b); t && t->takesInput() && !t->ended())
                return true;
    return false;
}

}  // namespace hm
