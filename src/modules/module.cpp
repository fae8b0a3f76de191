/*
 * Runs one activation of a module from start to finish. Activate() lets the kind choose between
 * acting (move) and idling (pause) and raises onMove. Then update() counts a wait, calls
 * actFrame() or lets the idle run out, and the end is reported through sendFinished() and
 * completeCommon(). GetCurrent() and SetCurrent() save and restore the arrangement around a run.
 * quietFrames() and quietSteps() stand in for update() while only the timer changes, so their
 * branches have to match its own.
 */
#include "modules/module.hpp"

#include <cmath>

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "modules/flag.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"

namespace hm {

// The comparison is exact, so an angle read back from a transform has to be rounded first, as
// GetCurrent() does.
bool Module::isOrientationStep(float d) {
    return d == 0 || d == 60 || d == 120 || d == 180 || d == 240 || d == 300;
}

void Module::awake() {
    run_ = &runState(world());
}

const MessageTable* Module::messages() const {
    static const MessageTable table = MessageTable::of<Module>({
        {"Select", &Module::Select},
        {"Deselect", &Module::Deselect},
        {"Switch", &Module::Switch},
        {"Switch2", &Module::Switch2},
        {"PhaseMode", &Module::PhaseMode},
        {"Activate", &Module::Activate},
        {"GetCurrent", &Module::GetCurrent},
        {"SetCurrent", &Module::SetCurrent},
        {"BlockAnimOn", &Module::BlockAnimOn},
        {"SetPos", &Module::SetPos},
    });
    return &table;
}

void Module::start() {
    captureMarkers();
    // Brings the Flag's copy of the mode, 0 by default, in line with this one; the run controller
    // reads the Flag's.
    scene().send(gameObject(), "PM", pMode);
}

GameObject* Module::object(ObjectRef r) const {
    return scene().get(r);
}

Vec3 Module::worldOf(ObjectRef r) const {
    GameObject* o = object(r);
    // A missing marker yields the module's own position, so callers that must not probe there
    // check object() first.
    return o ? o->position() : gameObject().position();
}

GameObject* Module::cellAt(Vec3 p) const {
    return cellUnder(world(), p.xy(), grid);
}

GameObject* Module::unitAt(Vec3 p) {
    return objectAt(world(), p.xy(), unitLayer, &markerPoint);
}

void Module::setStartAnim(ObjectRef r, bool on) const {
    hm::setStartAnim(world(), r, on);
}

void Module::sound(const char* request) const {
    requestSound(world(), request);
}

void Module::sendFinished() {
    GameObject* cam = object(mainCamera_);
    // The reference is kept between calls and looked up by name again only when it no longer
    // resolves.
    if (!cam) {
        cam = scene().find(board::kMainCameraName);
        mainCamera_ = cam ? cam->ref() : ObjectRef{};
    }
    static const NameId finished = internName("Finished");
    if (cam) scene().send(*cam, finished);
}

void Module::captureMarkers() {
    if (GameObject* m = object(marker1)) marker1_pos = m->localPosition();
    if (GameObject* m = object(marker2)) marker2_pos = m->localPosition();
}

void Module::restoreMarkers() {
    if (GameObject* m = object(marker1)) m->setLocalPosition(marker1_pos);
    if (GameObject* m = object(marker2)) m->setLocalPosition(marker2_pos);
}

void Module::showIndicators() {
    if (!hasIndicators()) return;
    setShown(world(), pushArrow, push);
    setShown(world(), pullArrow, !push);
}

void Module::takeHold(GameObject& hit, bool releasesCaptured) {
    if (releasesCaptured && hit.hasTag(board::kTagUnitA)) hit.setTag(board::kTagUnitB);
    // When captured blocks are not released they keep their tag but still count as blocks. What
    // remains is a module, whose digit is hidden before it moves, since Flag finds the cell by
    // position.
    const bool isBlock =
        hit.hasTag(board::kTagUnitB) || (!releasesCaptured && hit.hasTag(board::kTagUnitA));
    if (!isBlock) scene().send(hit, "HideOrder");
}

std::vector<GameObject*> Module::releaseAll(ObjectRef carrier) {
    GameObject* c = object(carrier);
    if (!c) return {};
    // A copy, because detaching changes the carrier's own list of children.
    std::vector<GameObject*> released = c->children();
    for (GameObject* o : released) o->setParent(nullptr);
    return released;
}

float Module::turnBetween(float from, float to, float t) {
    // From 300 to 0 the difference becomes 60, so the angle runs from 300 to 360; from 0 to 300 it
    // becomes -60. The result is not wrapped, and exactly 180 turns in the positive direction.
    float delta = normalizeDegrees(to - from);
    if (delta > 180.0f) delta -= 360.0f;
    return from + delta * t;
}

void Module::completeCommon() {
    run().onMove = false;
    timer = 0;
    if (isTurningKind()) time = 0;
    Deselect();
    // Idle activations flip the phase too, which keeps the module in step with the controller's
    // alternating rounds.
    currentPhase = currentPhase == 1 ? 2 : 1;
}

// Mode 1 acts in both phases, 2 only in the first, 3 only in the second. In mode 2 the gate is
// thus closed in phase 2, and the module idles for pauseTime2 instead.
void Module::resetPhaseFlags() {
    switch (pMode) {
        case 1:
            p1 = 1, p2 = 1;
            break;
        case 2:
            p1 = 1, p2 = 0;
            break;
        case 3:
            p1 = 0, p2 = 1;
            break;
        default:
            break;
    }
}

void Module::update() {
    if (!move && !pause) {  // not its turn: most modules, most frames
        if (!updatesWhileIdle()) sleepUpdates();
        return;
    }
    if (run().error) return;  // frozen where it is
    const float dt = world().time().deltaTime();
    if (phaseGateOpen() && move) {
        if (timer < run().pauseTime) timer += dt * waitRate();
        // Tested after the addition, so a pause of 0 acts in the same frame. The timer stays at
        // its limit, and actFrame() runs every frame until the kind ends the move.
        if (timer >= run().pauseTime) actFrame(dt);
    } else if (move || pause) {
        if (timer < run().pauseTime2) timer += dt;
        if (timer >= run().pauseTime2) {
            if (restoresMarkersOnIdle()) restoreMarkers();
            sendFinished();
            completeCommon();
            // The phase has just flipped and may have opened the gate; a move left set would then
            // act without being activated.
            move = false;
            pause = false;
        }
    }
}

// The same tests and additions as update(), without acting: how long until the wait or the
// idle runs out.
namespace {
// Counts the frames that only add time, leaving out the one that reaches the limit. With a limit
// of 0.14 and steps of 0.05 the sums are 0.05, 0.10 and 0.15, so the answer is 2.
int framesBelow(float timer, float limit, float step, int lookahead) {
    if (timer >= limit) return 0;
    for (int k = 0; k < lookahead; ++k) {
        timer += step;
        if (timer >= limit) return k;
    }
    return lookahead;
}
}  // namespace

int Module::quietFrames(float dt, int limit) const {
    if (run().error) return kAlwaysQuiet;
    if (phaseGateOpen() && move) return framesBelow(timer, run().pauseTime, dt * waitRate(), limit);
    if (move || pause) return framesBelow(timer, run().pauseTime2, dt, limit);
    return kAlwaysQuiet;
}

void Module::quietSteps(int frames, float dt) {
    if (run().error) return;
    if (phaseGateOpen() && move) {
        const float limit = run().pauseTime, add = dt * waitRate();
        // Added frame by frame, not as one product, so rounding leaves the timer exactly where
        // update() would have.
        for (int k = 0; k < frames; ++k)
            if (timer < limit) timer += add;
    } else if (move || pause) {
        const float limit = run().pauseTime2;
        for (int k = 0; k < frames; ++k)
            if (timer < limit) timer += dt;
    }
}

void Module::Select() {
    selected = true;
    setStartAnim(selection, true);
    selectMarkers();
    static const NameId selectFlag = internName("SelectFlag");
    scene().send(gameObject(), selectFlag);
}

void Module::deselectMarkers() {
    setStartAnim(marker1, false);
    setStartAnim(marker2, false);
}

// The extra hook and the DeselectFlag message go out even when the module was not selected.
void Module::Deselect() {
    deselectExtra();
    if (selected) {
        deselectMarkers();
        setStartAnim(selection, false);
        selected = false;
    }
    static const NameId deselectFlag = internName("DeselectFlag");
    scene().send(gameObject(), deselectFlag);
}

void Module::Switch() {
    if (!hasSwitch()) return;
    push = !push;
    // By now push has changed, so deselectMarkers() has to clear the markers of both states;
    // Select() then lights those of the new one.
    Deselect();
    Select();
    showIndicators();
}

void Module::Switch2() {
    if (!hasSwitch()) return;
    push = !push;
    showIndicators();
}

void Module::PhaseMode() {
    pMode = (pMode == 1) ? 2 : (pMode == 2) ? 3 : 1;
    resetPhaseFlags();
    // The Flag's copy feeds the controller's mode indicator.
    scene().send(gameObject(), "PM", pMode);
}

void Module::Activate() {
    activateKind();
    // Holds the controller back until completeCommon() clears it.
    run().onMove = true;
    // An idle update() may have put itself to sleep, and without this the action would never
    // advance.
    if (move || pause) wakeUpdates();
}

void Module::GetCurrent() {
    // Saves the cell's centre, not the module's own position; with no cell beneath, the earlier
    // snapshot stays.
    if (GameObject* cell = cellAt(gameObject().position())) currentPos = cell->position().xy();
    if (hasSwitch()) currentSwitch = push;
    showIndicators();
    if (auto* flag = gameObject().get<Flag>()) currentCounter = flag->counter;
    // Round to the nearest degree, halves to even, as the angle read back after a turn may be
    // a hair off its step.
    const float angle =
        static_cast<float>(std::nearbyint(normalizeDegrees(gameObject().rotation())));
    if (isOrientationStep(angle)) currentRotation = angle;
    resetPhaseFlags();
}

void Module::SetCurrent() {
    if (!deselectsLastOnRestore()) Deselect();
    // Carried pieces are let go before the markers and the module move, or they would be dragged
    // along.
    restoreCarried();
    restoreMarkers();
    move = false;
    // An idle activation frozen by the error state must not finish after the board is reset.
    pause = false;
    run().onMove = false;
    timer = 0;
    if (isTurningKind()) time = 0;
    currentPhase = 1;
    playSound = true;
    gameObject().setPosition({currentPos.x, currentPos.y, 0});
    if (hasSwitch()) {
        push = currentSwitch;
        showIndicators();
    }
    if (isOrientationStep(currentRotation)) gameObject().setRotation(currentRotation);
    // Sent after the position is set, because Flag shows the number on the cell it finds beneath
    // the module.
    scene().send(gameObject(), "SetCounter", currentCounter);
    // Reset() switched these off; they come back only once the module stands in its place.
    for (auto* a : gameObject().triggerAreas()) a->setEnabled(true);
    setShown(world(), blockAnim, false);
    if (deselectsLastOnRestore()) Deselect();
}

void Module::BlockAnimOn() {
    setShown(world(), blockAnim, true);
}

void Module::SetPos() {
    snapToCell(world(), gameObject(), grid, snapScale());
}

void Module::onTriggerEnter(GameObject& other) {
    // Only contact with another module counts; blocks carry other tags and are ignored.
    if (!other.hasTag(board::kTagUnit)) return;
    reportContact(world(), gameObject(), other, blockAnim, "collision");
}

}  // namespace hm
