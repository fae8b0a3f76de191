#include <gtest/gtest.h>

#include "cargo/unit_b.hpp"
#include "modules/flag.hpp"
#include "platform/render_components.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

struct SolutionCase {
    std::filesystem::path file;
    std::size_t index;
    std::string label;
};

std::vector<SolutionCase> everyReferenceSolution() {
    std::vector<SolutionCase> out;
    for (const auto& dir : {std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "levels",
                            std::filesystem::path(HEXMACHINA_TEST_DATA_DIR)}) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const LevelDescription d = loadLevelFile(f).value();
            // The par arrangement is checked like a reference solution; it comes last. A par
            // that is one of the level's completing references, with the score its count
            // leaves, is proven by that reference's case already.
            const bool parIsReference =
                d.par && std::any_of(d.solutions.begin(), d.solutions.end(), [&](const auto& s) {
                    return s.expect == "complete" && s.text == d.par->text &&
                           s.score == std::max(0, d.LUnits - d.par->modules);
                });
            const std::size_t count = d.solutions.size() + (d.par && !parIsReference ? 1 : 0);
            for (std::size_t i = 0; i < count; ++i) {
                std::string label =
                    f.stem().string() + "_" + (i < d.solutions.size() ? std::to_string(i) : "par");
                for (char& c : label)
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                out.push_back({f, i, label});
            }
        }
    }
    return out;
}

class ReferenceSolutions : public ::testing::TestWithParam<SolutionCase> {};

}  // namespace

// Every level proves itself: each of its solutions ends as the file says, with the score it
// names, both at play speed and in fast play.
TEST_P(ReferenceSolutions, EndAsTheLevelFileSays) {
    const LevelDescription level = loadLevelFile(GetParam().file).value();
    ReferenceSolution sol;
    if (GetParam().index < level.solutions.size()) {
        sol = level.solutions[GetParam().index];
    } else {
        // Par completes with the score its module count leaves of the budget.
        sol.name = "par";
        sol.text = level.par->text;
        sol.score = std::max(0, level.LUnits - level.par->modules);
    }
    for (RunSpeed speed : {RunSpeed::Play, RunSpeed::Fast}) {
        GameSession session;
        const RunOutcome o =
            runLevel(session, level, sol.text, speed, sol.expect == "timeout" ? 60 : 600);
        EXPECT_EQ(o.result, sol.expect) << sol.name << ": " << outcomeLine(o);
        EXPECT_EQ(o.skipped, 0);
        if (sol.score) {
            EXPECT_EQ(o.score, sol.score) << sol.name;
        }
        if (o.result == "complete") {
            for (int c : o.collected) EXPECT_GE(c, 6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ReferenceSolutions, ::testing::ValuesIn(everyReferenceSolution()),
                         [](const auto& info) { return info.param.label; });

TEST(Level14, StoredOrderCollidesAtTheSecondActivationWithBothBlocksHighlighted) {
    GameSession session;
    const LevelDescription level = loadLevelFile(levelFilePath(session.dataDir(), 14)).value();
    int activations = 0;
    // Count activations through the step label: it shows the order number of each module
    // the controller turns to.
    session.openLevel(level, level.solutions[0].text);
    session.step();
    session.send("Play");
    std::string lastLabel;
    auto* label = session.logic().text.get();
    ASSERT_NE(label, nullptr);
    while (!runState(session.world()).error && session.world().frameCount() < 5000) {
        session.step();
        if (label->text != lastLabel && !label->text.empty()) ++activations;
        lastLabel = label->text;
    }
    ASSERT_TRUE(runState(session.world()).error);
    EXPECT_EQ(activations, 2);
    auto blocks = session.scene().findAllWithTag(board::kTagUnitB);
    int highlighted = 0;
    for (auto* b : blocks)
        if (session.scene().get(b->get<UnitB>()->blockAnim)->activeSelf()) ++highlighted;
    EXPECT_EQ(highlighted, 2);
    EXPECT_EQ(session.sound().count("ErrorPlay"), 2) << "each block reports the meeting";

    // Stop puts everything back: no highlight, the modules on their cells with their digits.
    session.send("Stop");
    session.step();
    session.step();
    EXPECT_FALSE(runState(session.world()).error);
    EXPECT_EQ(session.scene().countWithTag(board::kTagBlockActive), 0u);
    for (auto* u : session.scene().findAllWithTag(board::kTagUnit)) {
        auto* flag = u->get<Flag>();
        GameObject* cell =
            session.world().physics().overlapPoint(u->position().xy(), board::kGridMask)
                ? &session.world()
                       .physics()
                       .overlapPoint(u->position().xy(), board::kGridMask)
                       ->gameObject()
                : nullptr;
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->position().xy(), u->position().xy());
        EXPECT_EQ(cell->child("orderDigit")->get<TextLabel>()->text, std::to_string(flag->counter));
    }
}
