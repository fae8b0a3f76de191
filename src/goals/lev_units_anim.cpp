/*
 * Moves the units left over into the score, one per beat, and then hands the score on. `onEnable`
 * resets the count and reads the start value from `LevelUnits`. In each beat `CalculateUnits` has
 * to come before `CalculateTotalUnits`: the first takes a unit from `LUnits` and raises a flag,
 * the second turns the flag into a change of `TotalUnits`. When `LUnits` reaches 0 the second also
 * starts the timer, which `update` runs out before saving and leaving.
 */
#include "goals/lev_units_anim.hpp"

#include <string>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "goals/level_units.hpp"
#include "platform/animator.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
constexpr float kHandOverDelay = 1.0f;
}  // namespace

void LevUnitsAnim::awake() {
    if (GameObject* o = scene().get(unitsText)) text1 = o->get<TextLabel>();
    if (GameObject* o = scene().get(TotalunitsText)) text2 = o->get<TextLabel>();
    anim1 = gameObject().get<Animator>();
}

const MessageTable* LevUnitsAnim::messages() const {
    static const MessageTable table = MessageTable::of<LevUnitsAnim>({
        {"StartAnim1", &LevUnitsAnim::StartAnim1},
        {"StopAnim1", &LevUnitsAnim::StopAnim1},
        {"CalculateUnits", &LevUnitsAnim::CalculateUnits},
        {"CalculateTotalUnits", &LevUnitsAnim::CalculateTotalUnits},
    });
    return &table;
}

void LevUnitsAnim::showTotal(bool coloured) {
    if (!text2) return;
    text2->text = coloured ? "<color=#FFFFFF>x  <color=#AADD33> " + std::to_string(TotalUnits)
                           : "x  " + std::to_string(TotalUnits);
}

void LevUnitsAnim::onEnable() {
    requestSound(world(), "LevelSuccessPlay");
    timer = 0;
    startTimer = false;
    TotalUnits = 0;
    calc1 = calc2 = false;
    GameObject* counter = scene().findWithTag(board::kTagLevelUnits);
    if (counter) LevUnits = counter->ref();
    auto* lu = counter ? counter->get<LevelUnits>() : nullptr;
    LUnits = lu ? lu->currentUnits : 0;
    if (text1) text1->text = std::to_string(LUnits);
    showTotal(true);
    setShown(world(), LevUnits, false);
}

void LevUnitsAnim::onDisable() {
    startTimer = false;
    timer = 0;
    // A panel left mid-count must not resume counting the next time it is shown.
    StopAnim1();
    setShown(world(), LevUnits, true);
}

void LevUnitsAnim::StartAnim1() {
    if (anim1) anim1->setInt("Anim1", 1);
}

void LevUnitsAnim::StopAnim1() {
    if (anim1) anim1->setInt("Anim1", 0);
}

void LevUnitsAnim::CalculateUnits() {
    // A negative rest counts up towards 0 and lowers the total. This step ends at 0 at most, so
    // the branch below cannot run in the same call.
    if (LUnits < 0) {
        ++LUnits;
        if (text1) text1->text = std::to_string(LUnits);
        calc2 = true;
    }
    if (LUnits >= 1) {
        --LUnits;
        if (text1) text1->text = std::to_string(LUnits);
        calc1 = true;
        requestSound(world(), "CalcPlay");
    }
}

void LevUnitsAnim::CalculateTotalUnits() {
    if (calc1) {
        ++TotalUnits;
        showTotal(true);
        if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
            scene().send(*cam, "LevelMaxScoreCheck", TotalUnits);
        calc1 = false;
    }
    if (calc2) {
        --TotalUnits;
        showTotal(false);
        calc2 = false;
    }
    // From 3 units the total runs 1, 2, 3 and the wait starts in the third beat. With 0 units it
    // starts in the first beat, with a score of 0.
    if (LUnits == 0) {
        startTimer = true;
        StopAnim1();
    }
}

int LevUnitsAnim::quietFrames(float dt, int limit) const {
    if (!startTimer) return kAlwaysQuiet;
    float t = timer;
    // Counts the frames that `update` would spend waiting. With `dt` 0.25 and the timer at 0, four
    // steps reach 1.0, which still waits, so the answer is 4 and the fifth frame hands over.
    for (int k = 0; k < limit; ++k) {
        t += dt;
        if (!(t <= kHandOverDelay)) return k;
    }
    return limit;
}

void LevUnitsAnim::quietSteps(int frames, float dt) {
    if (!startTimer) return;
    // Adding step by step, as `update` does, gives the same rounding as frames that were not
    // skipped.
    for (int k = 0; k < frames; ++k) timer += dt;
}

void LevUnitsAnim::update() {
    if (!startTimer) return;
    timer += world().time().deltaTime();
    if (timer <= kHandOverDelay) return;
    // Cleared before the messages go out, so that one count hands over its score once.
    startTimer = false;
    timer = 0;
    if (GameObject* dm = scene().findWithTag(board::kTagDataManager))
        scene().send(*dm, "SaveLevel", TotalUnits);
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "MoveToPos", std::string("LevelSelect"));
}

}  // namespace hm
