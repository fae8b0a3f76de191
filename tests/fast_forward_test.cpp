#include <gtest/gtest.h>

#include <sstream>

#include "modules/module.hpp"
#include "platform/animator.hpp"
#include "platform/render_components.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Where everything stands and what every module's clock reads: skipping idle frames must leave
// exactly this, not merely the same result.
std::string digest(GameSession& s) {
    std::ostringstream out;
    out.precision(9);
    out << "t " << s.world().time().time() << " frame " << s.world().frameCount() << "\n";
    for (const char* tag : {board::kTagUnit, board::kTagUnitB, board::kTagUnitA})
        for (GameObject* o : s.scene().findAllWithTag(tag)) {
            out << o->name() << " " << o->position().x << "," << o->position().y << " r"
                << o->rotation();
            if (auto* m = o->get<Module>()) out << " timer " << m->timer;
            out << "\n";
        }
    // Every pose too, those left behind while frames were skipped included.
    for (const GameObject* o : s.scene().objects())
        if (const auto* a = o->get<Animator>()) {
            out << o->name() << " state " << a->currentState() << " at " << a->stateTime()
                << " scale " << o->localScale().x;
            if (const auto* sr = o->get<SpriteRenderer>()) out << " fade " << sr->opacity;
            out << "\n";
        }
    return out.str();
}

}  // namespace

// Every reference solution of every level and test level, at both speeds: the same outcome and
// the same board with and without skipping idle frames, and some frames are in fact skipped.
TEST(FastForward, GivesTheSameRunsAsSteppingEveryFrame) {
    long long skippedSomewhere = 0;
    for (const auto& dir : {std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels",
                            std::filesystem::path(HEXMACHINA_TEST_DATA_DIR)}) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().extension() != ".json") continue;
            const LevelDescription level = loadLevelFile(e.path()).value();
            for (const auto& sol : level.solutions) {
                for (RunSpeed speed : {RunSpeed::Play, RunSpeed::Fast}) {
                    SCOPED_TRACE(e.path().filename().string() + " " + sol.name +
                                 (speed == RunSpeed::Fast ? " fast" : " play"));
                    GameSession every;
                    const RunOutcome a = runLevel(every, level, sol.text, speed, 60);
                    GameSession skipping;
                    skipping.setFastForward(true);
                    const RunOutcome b = runLevel(skipping, level, sol.text, speed, 60);
                    EXPECT_EQ(outcomeJson(a), outcomeJson(b));
                    EXPECT_EQ(digest(every), digest(skipping));
                    skippedSomewhere += skipping.framesSkipped();
                }
            }
        }
    }
    EXPECT_GT(skippedSomewhere, 0) << "nothing was skipped: the test would prove nothing";
}

// verify and the solver run one arrangement after another in the same session: the runs after
// the first skip their idle frames as the first did (a panel left at the end of its slide once
// kept every later run from skipping anything) and still match stepping every frame.
TEST(FastForward, LaterRunsInTheSameSessionSkipAsTheFirstDoes) {
    const LevelDescription level =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 47)).value();
    const std::string& solution = level.solutions.front().text;
    GameSession every;
    GameSession skipping;
    skipping.setFastForward(true);
    long long skippedBefore = 0;
    std::vector<long long> skippedPerRun;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const RunOutcome a = runLevel(every, level, solution);
        const RunOutcome b = runLevel(skipping, level, solution);
        EXPECT_EQ(outcomeJson(a), outcomeJson(b));
        EXPECT_EQ(digest(every), digest(skipping));
        skippedPerRun.push_back(skipping.framesSkipped() - skippedBefore);
        skippedBefore = skipping.framesSkipped();
    }
    // Not exactly as many: a later run starts from the stop of the one before.
    for (long long skipped : skippedPerRun) EXPECT_GT(skipped, 0);
}
