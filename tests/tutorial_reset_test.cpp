#include "tutorials/tutorial_reset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "modules/flag.hpp"
#include "persistence/level_record.hpp"
#include "persistence/solution_string.hpp"
#include "platform/message_tap.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

// The reset inside a pre-made tutorial: whatever the stepped or played machine did, the board
// shows the stored arrangement again with one fresh block on every generator, and the tutorial
// can go on editing it without leaving the level.

namespace {

using ModuleRow = std::tuple<std::string, long, long, int, int>;

ModuleRow row(const std::string& kind, float x, float y, float rotation, int order) {
    const long r = (std::lround(rotation) % 360 + 360) % 360;
    return {kind, std::lround(x * 100), std::lround(y * 100), static_cast<int>(r), order};
}

std::set<ModuleRow> boardModules(Scene& scene) {
    std::set<ModuleRow> out;
    for (GameObject* u : scene.findAllWithTag(board::kTagUnit))
        out.insert(row(u->name(), u->position().x, u->position().y, u->rotation(),
                       u->get<Flag>()->counter));
    return out;
}

std::set<ModuleRow> storedModules(int level) {
    const LevelRecord r = parseLevelRecord(builtInRecord(level)).record;
    std::set<ModuleRow> out;
    for (const SolutionEntry& e : parseSolutionString(r.versions[0]).entries)
        out.insert(row(e.kind, e.x, e.y, e.rotation, e.order));
    return out;
}

struct ResetCase {
    const char* name;
    int level;
    const char* run;  // "PlayStep" pressed `presses` times, or "SpeedPlay" for `seconds`
    int presses;
    double seconds;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

// Presses the step button whenever no module moves, as the tutorials accept it.
void stepPresses(GameSession& s, int count) {
    for (int i = 0; i < count; ++i) {
        if (stepUntil(
                s, [&] { return !runState(s.world()).onMove; }, 2000) < 0)
            return;  // a collision froze the acting module
        s.send("PlayStep");
        s.step();
    }
}

class TutorialResetTest : public ::testing::TestWithParam<ResetCase> {};

}  // namespace

TEST_P(TutorialResetTest, TheStoredArrangementComesBackWithAFreshBlockOnEveryGenerator) {
    const ResetCase& c = GetParam();
    GameSession s;
    const LevelDescription d = loadLevelFile(levelFilePath(s.dataDir(), c.level)).value();
    s.openLevel(d, std::string(parseLevelRecord(builtInRecord(c.level)).record.versions[0]));
    s.step();
    ASSERT_EQ(boardModules(s.scene()), storedModules(c.level));

    if (std::string(c.run) == "PlayStep") {
        stepPresses(s, c.presses);
    } else {
        s.send("SpeedPlay");
        for (int i = 0; i < static_cast<int>(c.seconds / GameSession::kFrame); ++i) s.step();
    }
    std::set<GameObject*> blocksBefore;
    for (GameObject* b : s.scene().findAllWithTag(board::kTagUnitB)) blocksBefore.insert(b);
    ASSERT_FALSE(blocksBefore.empty());

    MessageTap tap(s.scene());
    tutorialReset(s.scene());
    // The run's stop first, so that nothing of the run acts on the restored board; then the
    // modules home; the generators last, once the blocks are out of their way.
    std::vector<std::string> order;
    for (const SentMessage& m : tap.sent()) {
        const bool ours =
            m.message == "TutorialStop" || m.message == "SetCurrent" || m.message == "Init";
        if (ours && (order.empty() || order.back() != m.message)) order.push_back(m.message);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"TutorialStop", "SetCurrent", "Init"}));
    for (const SentMessage& m : tap.sent()) {
        if (m.message == "TutorialStop") {
            EXPECT_EQ(m.targetTag, board::kTagMainCamera);
        }
        if (m.message == "Init" && m.targetTag != board::kTagGenerator)
            ADD_FAILURE() << "Init went to " << m.targetName << " (" << m.targetTag << ")";
    }
    s.step();

    EXPECT_EQ(boardModules(s.scene()), storedModules(c.level))
        << "the modules stand where the arrangement put them";
    const RunState& run = runState(s.world());
    EXPECT_FALSE(run.error);
    EXPECT_FALSE(run.onTest);
    EXPECT_FALSE(run.complete);

    const auto blocks = s.scene().findAllWithTag(board::kTagUnitB);
    EXPECT_EQ(blocks.size(), d.generators.size()) << "only the generators' fresh blocks are left";
    for (const PatternMarker& g : d.generators) {
        GameObject* b = objectAt(s.scene(), board::kTagUnitB, at(g.cell.k, g.cell.j));
        ASSERT_NE(b, nullptr) << "no block on the generator at [" << g.cell.k << ", " << g.cell.j
                              << "]";
        EXPECT_FALSE(blocksBefore.count(b)) << "the block must be a fresh one";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tutorials, TutorialResetTest,
    ::testing::Values(ResetCase{"level14_after_its_collision", 14, "PlayStep", 4, 0},
                      ResetCase{"level20_after_22_steps", 20, "PlayStep", 22, 0},
                      ResetCase{"level47_with_its_shuttle_across", 47, "SpeedPlay", 0, 2.0}),
    caseName<ResetCase>);
