/*
 * Turns the run buttons into a sequence of module activations. A command sets speeds and playMode,
 * and Init() sorts the modules by their Flag numbers. After that update() starts a step whenever
 * finish is set and nothing moves: the step clears finish, sends Select and Activate to one
 * module, and the Finished message sets finish again. Stopping is deferred: Stop() only raises a
 * flag, and update() calls Reset() once the movement has ended or an error has frozen it.
 */
#include "modules/logic.hpp"

#include <algorithm>
#include <string>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "modules/flag.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

// The cached run_ is dereferenced without a check elsewhere, so this has to run before any command
// or update.
void Logic::awake() {
    run_ = &runState(world());
    p = 1;
    if (GameObject* o = scene().get(orderDigits)) text = o->get<TextLabel>();
}

const MessageTable* Logic::messages() const {
    static const MessageTable table = MessageTable::of<Logic>({
        {"Play", &Logic::Play},
        {"SpeedPlay", &Logic::SpeedPlay},
        {"PlayStep", &Logic::PlayStep},
        {"Stop", &Logic::Stop},
        {"TutorialStop", &Logic::TutorialStop},
        {"Finished", &Logic::Finished},
    });
    return &table;
}

void Logic::start() {
    setLabel("");
}

bool Logic::anyUnit() const {
    return scene().findWithTag(board::kTagUnit) != nullptr;
}

void Logic::setEditing(bool on) {
    for (auto& b : editing)
        if (b) b->setEnabled(on);
}

void Logic::setLabel(const std::string& t) {
    if (text) text->text = t;
}

void Logic::showStepNumber() {
    setLabel(std::to_string(step + 1));
}

// Zero leaves that group of indicators as it is, so a module whose mode is unknown does not blank
// the display.
void Logic::showIndicators(int modeShown, int phaseShown) {
    if (modeShown) {
        setShown(world(), mode1, modeShown == 1);
        setShown(world(), mode2, modeShown == 2);
        setShown(world(), mode3, modeShown == 3);
    }
    if (phaseShown) {
        setShown(world(), p1, phaseShown == 1);
        setShown(world(), p2, phaseShown == 2);
    }
}

void Logic::showRunButtons(ObjectRef lit1, ObjectRef lit2) {
    for (ObjectRef r : {playActive, playSpeedActive, playSpeedActive1, playSpeedActive2,
                        playStepActive, stopActive})
        setShown(world(), r, r == lit1 || r == lit2);
}

// Null stands for an index out of range as well as for a module that no longer resolves; both step
// methods handle it.
GameObject* Logic::unitAt(int index) const {
    if (index < 0 || index >= static_cast<int>(sortedUnits.size())) return nullptr;
    return scene().get(sortedUnits[static_cast<std::size_t>(index)]);
}

void Logic::Init() {
    if (init) return;
    auto units = scene().findAllWithTag(board::kTagUnit);
    if (!units.empty()) {
        const std::size_t n = units.size();
        std::vector<ObjectRef> slots(n);
        for (auto* u : units) {
            auto* flag = u->get<Flag>();
            // A unit without a Flag gets 0 and fails the range test below. With three units
            // numbered 1, 2 and 2, the second 2 finds its slot taken and is left out.
            const int c = flag ? flag->counter : 0;
            // Editing keeps the numbers 1 to N; anything else is left out rather than run twice
            // or out of turn.
            if (c < 1 || c > static_cast<int>(n) ||
                !slots[static_cast<std::size_t>(c - 1)].isNull()) {
                debugLog("run: module '" + u->name() + "' with order number " + std::to_string(c) +
                         " is not part of the order 1.." + std::to_string(n) + "; it will not act");
                continue;
            }
            slots[static_cast<std::size_t>(c - 1)] = u->ref();
        }
        // Gaps are closed here: numbers 1 and 3 out of three units give a list of two, so step
        // indexes this list and not the order numbers.
        sortedUnits.clear();
        for (auto r : slots)
            if (!r.isNull()) sortedUnits.push_back(r);
        step = 0;
        // With no usable module init stays false, so update() starts nothing and the next command
        // builds the order again.
        init = !sortedUnits.empty();
        // Lets generators, collectors and combiners act before the first module, and sets finish,
        // which is what makes update() start the first step.
        if (init) Finished();
    }
    // For a run the combiner colliders' areas are on and the combiners' own are off; Reset() swaps
    // them back.
    for (auto* c : scene().findAllWithTag(board::kTagCombinerCollider))
        for (auto* a : c->triggerAreas()) a->setEnabled(true);
    for (auto* c : scene().findAllWithTag(board::kTagCombiner))
        for (auto* a : c->triggerAreas()) a->setEnabled(false);
}

void Logic::Finished() {
    // Every module's every step ends here: the names are looked up once.
    static const NameId generators = internName(board::kTagGenerator),
                        collectors = internName(board::kTagCollector),
                        combiners = internName(board::kTagCombiner),
                        generate = internName("Generate"), collect = internName("Collect"),
                        check = internName("Check");
    scene().sendToTag(generators, generate);
    scene().sendToTag(collectors, collect);
    scene().sendToTag(combiners, check);
    finish = true;
}

// False tells the caller to return before it touches speeds or modes. During an error the buttons
// keep their look.
bool Logic::beginRunCommand(ObjectRef lit1, ObjectRef lit2) {
    if (!anyUnit()) return false;
    setEditing(false);
    if (!run_->error) showRunButtons(lit1, lit2);
    return true;
}

void Logic::endRunCommand(int mode, const char* sound) {
    // The commands compare playMode with its previous value, so it is overwritten only after those
    // tests.
    playMode = mode;
    Init();
    run_->onTest = true;
    requestSound(world(), sound);
}

void Logic::showStopped() {
    world().time().setTimeScale(1);
    setLabel(anyUnit() ? " " : "");
    showIndicators(1, 1);
    showRunButtons({}, {});
}

void Logic::Play() {
    if (!beginRunCommand(playActive, stopActive)) return;
    run_->pauseTime2 = 0.14f;
    run_->speed = 5;
    world().time().setTimeScale(1);
    // Mode 2 is single stepping at rest, perhaps with a module selected but not yet activated. No
    // Finished message is due then, so finish is set by hand to get update() going.
    if (playMode == 2 && !run_->onMove) {
        run_->pauseTime = 0.3f;
        finish = true;
    }
    endRunCommand(0, "PlayButtonPlay");
}

void Logic::SpeedPlay() {
    if (!beginRunCommand(stopActive, playSpeedActive)) return;
    run_->pauseTime2 = 0.08f;
    run_->speed = 10;
    run_->pauseTime = 0.02f;
    Time& t = world().time();
    auto speedLit = [&](ObjectRef lit) {
        for (ObjectRef r : {playSpeedActive, playSpeedActive1, playSpeedActive2})
            setShown(world(), r, r == lit);
    };
    // Repeated presses cycle the time scale 1, 2, 4, 1. The first press from another mode at scale
    // 1 stays at 1 and only enters mode 3.
    if (playMode == 3 && t.timeScale() == 1) {
        t.setTimeScale(2);
        speedLit(playSpeedActive1);
    } else {
        // Testing 4 before 2 matters: the other way round, a press at 2 would go to 4 and straight
        // on to 1.
        if (t.timeScale() == 4) {
            t.setTimeScale(1);
            speedLit(playSpeedActive);
        }
        if (t.timeScale() == 2) {
            t.setTimeScale(4);
            speedLit(playSpeedActive2);
        }
    }
    if (playMode == 2 && !run_->onMove) finish = true;
    endRunCommand(3, "SpeedPlayButtonPlay");
}

void Logic::PlayStep() {
    if (!beginRunCommand(stopActive, playStepActive)) return;
    run_->pauseTime2 = 0;
    run_->speed = 5;
    run_->pauseTime = 0;
    world().time().setTimeScale(1);
    // A module takes two presses. After the first, s is 1 and no Finished message is coming, so
    // the second press has to set finish itself.
    if (s == 1 && !run_->onMove) finish = true;
    // Coming from continuous play, stepping begins with the selecting half.
    if (playMode == 0) s = 0;
    endRunCommand(1, "StepPlayButtonPlay");
}

void Logic::Stop() {
    showStopped();
    init = false;
    finish = false;
    step = 0;
    s = 0;
    // No branch in update() matches 5, so no step starts until a run command sets another mode.
    playMode = 5;
    // The board is restored later by update(), because a module may still be in motion now.
    stop = true;
    p = 1;
}

// Unlike Stop(), this does not raise stop, so it asks for no Reset(); the error, test and
// completion flags are therefore cleared here.
void Logic::TutorialStop() {
    showStopped();
    finish = false;
    init = false;
    run_->error = false;
    playMode = 5;
    step = 0;
    s = 0;
    p = 1;
    scene().sendToTag(board::kTagBar, "Reset");
    run_->onTest = false;
    run_->complete = false;
    requestSound(world(), "StopButtonPlay");
}

void Logic::Reset() {
    Scene& sc = scene();
    // All units leave the board with their areas off before any is put back. SetCurrent restores
    // them one at a time, and a returning unit could otherwise meet one not yet restored and
    // report a collision.
    for (auto* u : sc.findAllWithTag(board::kTagUnit)) {
        for (auto* a : u->triggerAreas()) a->setEnabled(false);
        u->setPosition({-100, -100, 0});
    }
    // Digits are wiped before SetCurrent, which shows each module's number again on its restored
    // cell.
    sc.sendToTag(board::kTagUsedGridCell, "HideDigits");
    sc.sendToTag(board::kTagGridCell, "HideDigits");
    for (auto* b : sc.findAllWithTag(board::kTagUnitB)) sc.destroy(*b);
    for (auto* b : sc.findAllWithTag(board::kTagUnitA)) sc.destroy(*b);
    sc.sendToTag(board::kTagUnit, "SetCurrent");
    sc.sendToTag(board::kTagCollector, "Init");
    sc.sendToTag(board::kTagCombiner, "Init");
    sc.sendToTag(board::kTagCombinerCollider, "Init");
    sc.sendToTag(board::kTagGenerator, "Init");
    for (auto* h : sc.findAllWithTag(board::kTagBlockActive)) h->setActive(false);
    for (auto* c : sc.findAllWithTag(board::kTagCombiner))
        for (auto* a : c->triggerAreas()) a->setEnabled(true);
    for (auto* c : sc.findAllWithTag(board::kTagCombinerCollider))
        for (auto* a : c->triggerAreas()) a->setEnabled(false);
    // Left set, this would make update() reset the board again on every frame.
    stop = false;
    run_->error = false;
    run_->complete = false;
    run_->firstError = {};
    setEditing(true);
    sc.sendToTag(board::kTagBar, "Reset");
    run_->onTest = false;
}

void Logic::update() {
    RunState& rs = *run_;
    if (rs.error || rs.complete) world().time().setTimeScale(1);
    if (stop && (!rs.onMove || rs.error)) Reset();
    // A set onMove holds back the next step, so only one activation runs at a time.
    if (rs.onMove || !init || stop || rs.error || rs.complete) return;
    if (finish) {
        if (playMode == 1) {
            showStepNumber();
            // In each branch finish is cleared before the step call, because the step sets it
            // again when its module is gone; clearing it afterwards would stall the run.
            finish = false;
            playMode = 2;
            NextStep2();
        }
        if (finish && playMode == 0) {
            showStepNumber();
            finish = false;
            // Set at each step, so Play pressed during a fast step brings the longer wait from the
            // following step on.
            rs.pauseTime = 0.3f;
            NextStep();
        }
        if (finish && playMode == 3) {
            showStepNumber();
            finish = false;
            NextStep3();
        }
    }
    rs.onTest = true;
}

// Repeats the conditions of update() in the same order: 0 where update() would change something,
// kAlwaysQuiet where it would not. A change to one has to be made in the other.
int Logic::quietFrames(float, int) const {
    const RunState& rs = *run_;
    if ((rs.error || rs.complete) && world().time().timeScale() != 1) return 0;
    if (stop && (!rs.onMove || rs.error)) return 0;
    if (rs.onMove || !init || stop || rs.error || rs.complete) return kAlwaysQuiet;
    if (finish && (playMode == 0 || playMode == 1 || playMode == 3)) return 0;
    return rs.onTest ? kAlwaysQuiet : 0;
}

// With three modules, step goes 0, 1, 2 and back to 0, and each wrap flips the phase between 1 and
// 2.
void Logic::advance() {
    step += 1;
    if (step >= static_cast<int>(sortedUnits.size())) {
        step = 0;
        p = p == 1 ? 2 : 1;
    }
}

namespace {
// What each step sends to its module, looked up once.
NameId selectName() {
    static const NameId id = internName("Select");
    return id;
}
NameId activateName() {
    static const NameId id = internName("Activate");
    return id;
}
}  // namespace

void Logic::NextStep() {
    if (!init) return;
    GameObject* unit = unitAt(step);
    if (auto* flag = unit ? unit->get<Flag>() : nullptr) pMode = flag->pMode;
    // Shown before advance(), which may already flip p for the next round.
    showIndicators(pMode, p);
    if (unit) {
        scene().send(*unit, selectName());
        scene().send(*unit, activateName());
    } else {
        finish = true;  // the module left mid-run; go on with the next one
    }
    advance();
}

// The first call selects the module and leaves step alone, so the second activates that same
// module and only then advances; s tells the two halves apart.
void Logic::NextStep2() {
    if (!init) return;
    GameObject* unit = unitAt(step);
    if (s == 0 && unit) scene().send(*unit, selectName());
    if (auto* flag = unit ? unit->get<Flag>() : nullptr) pMode = flag->pMode;
    showIndicators(pMode, p);
    if (s == 1) {
        if (unit)
            scene().send(*unit, activateName());
        else
            finish = true;
        advance();
    }
    s = s == 0 ? 1 : 0;
}

}  // namespace hm
