#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cargo/collector.hpp"
#include "modules/flag.hpp"
#include "persistence/solution_string.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"
#include "tutorials/tutorial_reset.hpp"

using namespace hm;
using namespace hm::test;

// The tutorial levels are built around their scripts: the script locks the anchors, points at
// cells and controls, has the player place, turn and switch modules, presses play and, after a
// fixed wait, shows the finish hint that only a solved level can answer. These tests build the
// arrangement each script has the player make, from the level file's own hint cells, run it and
// hold the completion time against the script's wait.

namespace {

LevelDescription level(const GameSession& session, int n) {
    return loadLevelFile(levelFilePath(session.dataDir(), n)).value();
}

// A module the script has the player place: dropped on the cell under a placement hint, then
// turned and switched as the script's steps say.
struct Placement {
    const char* hint;      // "placePP1", "placePP2", "placeRot"
    const char* kind;      // "PushPull" or "Rotator"
    int rotation;          // after the script's RotRight (-60) or RotLeft (+60)
    bool push;             // false after the script's switch
    int unlockedByAnchor;  // the anchor whose cell the script unlocks for this placement; 0: none
};

struct PlacementScript {
    const char* name;
    int level;
    int anchors;
    std::vector<Placement> placements;
    std::vector<const char*> hints;  // every hint the script shows
    double wait;                     // seconds from Play to the finish hint
};

std::vector<PlacementScript> placementScripts() {
    return {
        {"Tutorial1",
         1,
         2,
         {{"placePP1", "PushPull", 0, true, 0}},
         {"placePP1", "tapButtonQuest", "tapCloseTip", "tapOk", "tapPlay", "tapFinishLevel"},
         5.0},
        {"Tutorial2",
         2,
         3,
         {{"placePP1", "PushPull", 300, false, 0}, {"placePP2", "PushPull", 0, true, 1}},
         {"placePP1", "tapRotate", "tapSwitch", "tapOk", "placePP2", "tapPlay", "tapFinishLevel"},
         8.6},
        {"Tutorial2a",
         4,
         1,
         {{"placePP1", "PushPull", 300, true, 0}},
         {"placePP1", "tapRotate", "tapOk", "tapPlay", "tapFinishLevel"},
         4.6},
        {"Tutorial4a",
         8,
         2,
         {{"placePP1", "PushPull", 0, true, 0}, {"placePP2", "PushPull", 60, true, 2}},
         {"placePP1", "placePP2", "tapRotate", "tapOk", "tapPlay", "tapFinishLevel"},
         8.6},
        {"Tutorial7",
         27,
         4,
         {{"placeRot", "Rotator", 0, true, 0}},
         {"placeRot", "tapQuest", "tapOk", "tapPlay", "tapFinishLevel"},
         18.0},
    };
}

void PrintTo(const PlacementScript& s, std::ostream* os) {
    *os << s.name;
}

LevelCell hintCell(const LevelDescription& d, const char* name) {
    const TutorialHint* h = findHint(d, name);
    if (!h || !h->cell) {
        ADD_FAILURE() << "level " << d.level << " has no cell for hint " << name;
        return {};
    }
    return *h->cell;
}

bool contains(const std::vector<LevelCell>& cells, LevelCell c) {
    return std::find(cells.begin(), cells.end(), c) != cells.end();
}

std::string entry(const char* kind, int rotation, int order, bool push, LevelCell c) {
    SolutionEntry e;
    e.kind = kind;
    e.rotation = static_cast<float>(rotation);
    e.order = order;
    e.switchText = push ? "True" : "False";
    e.phaseMode = 1;
    e.x = at(c.k, c.j).x;
    e.y = at(c.k, c.j).y;
    return formatModuleEntry(e);
}

// The board a script works on: the anchors it locks, the hints it shows, and placement cells
// that the player can reach at the step that asks for them.
void expectBoardFitsScript(const LevelDescription& d, const PlacementScript& s) {
    EXPECT_EQ(d.tutorial, s.name);
    EXPECT_EQ(static_cast<int>(d.anchors.size()), s.anchors);
    for (int i = 0; i < static_cast<int>(d.anchors.size()); ++i)
        EXPECT_EQ(d.anchors[static_cast<std::size_t>(i)].number, i + 1);
    for (const char* h : s.hints) EXPECT_NE(findHint(d, h), nullptr) << s.name << " shows " << h;
    // A drop outside the tutorial's area leaves the script waiting, so every free cell is either
    // locked by an anchor or one of the cells the script asks for.
    for (LevelCell c : d.cells) {
        const bool anchored = std::any_of(d.anchors.begin(), d.anchors.end(),
                                          [&](const TutorialAnchor& a) { return a.cell == c; });
        const bool asked =
            std::any_of(s.placements.begin(), s.placements.end(),
                        [&](const Placement& p) { return hintCell(d, p.hint) == c; });
        EXPECT_TRUE(anchored || asked)
            << s.name << ": free cell [" << c.k << ", " << c.j << "] is open to a stray drop";
    }
    for (const Placement& p : s.placements) {
        const LevelCell c = hintCell(d, p.hint);
        EXPECT_TRUE(contains(d.tutorialArea, c))
            << p.hint << ": the tutorial's area must see the drop";
        for (const TutorialAnchor& a : d.anchors) {
            if (a.number == p.unlockedByAnchor) {
                EXPECT_EQ(a.cell, c) << p.hint << " is the anchor the script unlocks";
            } else
                EXPECT_NE(a.cell, c)
                    << p.hint << " lies under anchor marker" << a.number << ", which stays locked";
        }
    }
}

class PlacementTutorial : public ::testing::TestWithParam<PlacementScript> {};

}  // namespace

TEST_P(PlacementTutorial, TheScriptedArrangementSolvesTheLevelBeforeTheFinishHint) {
    const PlacementScript& s = GetParam();
    GameSession session;
    const LevelDescription d = level(session, s.level);
    expectBoardFitsScript(d, s);

    std::string arrangement;
    int order = 0;
    for (const Placement& p : s.placements) {
        if (!arrangement.empty()) arrangement += "*";
        arrangement += entry(p.kind, p.rotation, ++order, p.push, hintCell(d, p.hint));
    }
    const RunOutcome o = runLevel(session, d, arrangement, RunSpeed::Play, 60);
    EXPECT_EQ(o.result, "complete") << outcomeLine(o);
    EXPECT_LT(o.gameSeconds, s.wait) << "the finish hint comes " << s.wait << " s after Play";
    EXPECT_EQ(o.score, d.LUnits - static_cast<int>(s.placements.size()));
}

INSTANTIATE_TEST_SUITE_P(TutorialLevels, PlacementTutorial, ::testing::ValuesIn(placementScripts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Tutorial3: two pushers that find nothing to push run for 3 seconds; the tutorial's stop leaves
// the board as it is and puts the modules back, both are switched to pull, and the second run
// must end within 8 seconds.
TEST(TutorialLevels, Tutorial3SwitchesBothModulesAfterAFruitlessRun) {
    GameSession session;
    const LevelDescription d = level(session, 6);
    PlacementScript s{"Tutorial3",
                      6,
                      7,
                      {{"placePP1", "PushPull", 0, true, 0}, {"placePP2", "PushPull", 60, true, 7}},
                      {"placePP1", "placePP2", "tapRotate", "tapOk", "tapPlay", "tapStop", "tapPP1",
                       "tapSwitch", "tapPP2", "tapFinishLevel"},
                      8.0};
    expectBoardFitsScript(d, s);
    // The module taps find the modules where they were placed.
    EXPECT_EQ(hintCell(d, "tapPP1"), hintCell(d, "placePP1"));
    EXPECT_EQ(hintCell(d, "tapPP2"), hintCell(d, "placePP2"));

    const std::string first = entry("PushPull", 0, 1, true, hintCell(d, "placePP1")) + "*" +
                              entry("PushPull", 60, 2, true, hintCell(d, "placePP2"));
    session.openLevel(d, first);
    session.step();
    const auto blocksBefore = session.scene().countWithTag(board::kTagUnitB);
    session.send("Play");
    const RunOutcome firstRun = finishRun(session, 3.0);
    EXPECT_EQ(firstRun.result, "timeout")
        << "the first run must still be going when the stop hint shows";
    for (int c : firstRun.collected) EXPECT_EQ(c, 0);
    // The tutorial's stop removes no block: the second run starts from whatever the first left.
    EXPECT_EQ(session.scene().countWithTag(board::kTagUnitB), blocksBefore) << "nothing moved";

    session.send("TutorialStop");
    session.scene().sendToTag(board::kTagUnit, "SetCurrent");
    for (GameObject* u : session.scene().findAllWithTag(board::kTagUnit))
        session.scene().send(*u, "Switch");
    stepUntil(
        session, [&] { return !runState(session.world()).onMove; }, 600);
    session.send("Play");
    const RunOutcome second = finishRun(session, 30.0);
    EXPECT_EQ(second.result, "complete") << outcomeLine(second);
    EXPECT_LT(second.gameSeconds, s.wait);
}

namespace {

// Presses the step button as the step-play steps accept it: only while no module is moving. A
// collision freezes the acting module, and then no further press is accepted.
void stepPresses(GameSession& session, int count) {
    for (int i = 0; i < count; ++i) {
        if (stepUntil(
                session, [&] { return !runState(session.world()).onMove; }, 2000) < 0) {
            EXPECT_TRUE(runState(session.world()).error) << "a module that never finishes";
            return;
        }
        session.send("PlayStep");
        session.step();
    }
    stepUntil(
        session, [&] { return !runState(session.world()).onMove; }, 2000);
}

// The pre-made tutorials work on the stored arrangement: the first reference solution that
// expects `before` is what the player finds, the one that expects "complete" is the same
// machine after the script's edit.
const ReferenceSolution& solutionExpecting(const LevelDescription& d, const std::string& expect) {
    for (const auto& s : d.solutions)
        if (s.expect == expect) return s;
    ADD_FAILURE() << "level " << d.level << " has no solution expecting " << expect;
    return d.solutions.front();
}

GameObject* moduleNumbered(GameSession& session, int order) {
    for (GameObject* u : session.scene().findAllWithTag(board::kTagUnit))
        if (u->get<Flag>()->counter == order) return u;
    return nullptr;
}

// The script's reset: its own stop, the modules back, the blocks gone, fresh blocks.
void tutorialReset(GameSession& session) {
    hm::tutorialReset(session.scene());
    session.step();
}

// Tutorial4 moves module 3 down the order (it and module 2 trade numbers); Tutorial6 presses
// the phase-mode control twice on module 2. Either edit ends with the module's snapshot, as
// the command buttons take it.
void applyEdit(GameSession& session, const std::string& script) {
    if (script == "Tutorial4") {
        GameObject* three = moduleNumbered(session, 3);
        GameObject* two = moduleNumbered(session, 2);
        ASSERT_TRUE(three && two);
        session.scene().send(*three, "SetCounter", Arg(2));
        session.scene().send(*two, "SetCounter", Arg(3));
        session.scene().send(*three, "GetCurrent");
        session.scene().send(*two, "GetCurrent");
    } else {
        GameObject* two = moduleNumbered(session, 2);
        ASSERT_TRUE(two);
        session.scene().send(*two, "PhaseMode");
        session.scene().send(*two, "PhaseMode");
        session.scene().send(*two, "GetCurrent");
    }
}

// The arrangement on the board, as a solution string would list it: kind, cell, order, mode.
std::set<std::tuple<std::string, int, int, int, int>> boardModules(GameSession& session) {
    std::set<std::tuple<std::string, int, int, int, int>> out;
    for (GameObject* u : session.scene().findAllWithTag(board::kTagUnit)) {
        const Vec2 p = u->position().xy();
        out.insert({u->name(), static_cast<int>(std::lround(p.x * 100)),
                    static_cast<int>(std::lround(p.y * 100)), u->get<Flag>()->counter,
                    u->get<Flag>()->pMode});
    }
    return out;
}

std::set<std::tuple<std::string, int, int, int, int>> listedModules(const std::string& text) {
    std::set<std::tuple<std::string, int, int, int, int>> out;
    for (const SolutionEntry& e : parseSolutionString(text).entries)
        out.insert({e.kind, static_cast<int>(std::lround(e.x * 100)),
                    static_cast<int>(std::lround(e.y * 100)), e.order, e.phaseMode});
    return out;
}

struct PreMadeScript {
    const char* name;
    int level;
    const char* before;  // how the stored arrangement ends
    int firstPresses, secondPresses;
    std::vector<const char*> hints;
};

void PrintTo(const PreMadeScript& s, std::ostream* os) {
    *os << s.name;
}

class PreMadeTutorial : public ::testing::TestWithParam<PreMadeScript> {};

}  // namespace

// The script steps the stored machine (the lesson shows its fault), resets, makes its one edit,
// steps again and then plays: the level must be solved within the 12 seconds before the finish
// hint.
TEST_P(PreMadeTutorial, TheEditedArrangementSolvesTheLevelBeforeTheFinishHint) {
    const PreMadeScript& s = GetParam();
    GameSession session;
    const LevelDescription d = level(session, s.level);
    EXPECT_EQ(d.tutorial, s.name);
    for (const char* h : s.hints) EXPECT_NE(findHint(d, h), nullptr) << s.name << " shows " << h;

    session.openLevel(d, solutionExpecting(d, s.before).text);
    session.step();
    stepPresses(session, s.firstPresses);
    EXPECT_FALSE(runState(session.world()).complete);
    if (std::string(s.before) == "error") {
        EXPECT_TRUE(runState(session.world()).error) << "the stepped machine shows its collision";
    }

    tutorialReset(session);
    applyEdit(session, s.name);
    EXPECT_EQ(boardModules(session), listedModules(solutionExpecting(d, "complete").text))
        << "the edit gives the level's solving arrangement";
    stepPresses(session, s.secondPresses);
    EXPECT_FALSE(runState(session.world()).error);
    session.send("Play");
    const RunOutcome o = finishRun(session, 12.0);
    EXPECT_EQ(o.result, "complete") << outcomeLine(o);
}

INSTANTIATE_TEST_SUITE_P(
    TutorialLevels, PreMadeTutorial,
    ::testing::Values(PreMadeScript{"Tutorial4",
                                    14,
                                    "error",
                                    4,
                                    16,
                                    {"tapStepPlay", "tapStop", "tapPP1", "tapOrderDown", "tapOk",
                                     "tapPlay", "tapFinishLevel"}},
                      PreMadeScript{"Tutorial6",
                                    20,
                                    "timeout",
                                    22,
                                    22,
                                    {"tapStepPlay", "tapStop", "tapPP1", "tappMode", "tapOk",
                                     "tapPlay", "tapFinishLevel"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The module that Tutorial4 and Tutorial6 have the player tap is the one whose order number the
// script names (3 and 2), in the stored arrangement.
TEST(TutorialLevels, PreMadeTutorialsPointAtTheModuleTheyName) {
    GameSession session;
    for (auto [n, order] : {std::pair{14, 3}, std::pair{20, 2}}) {
        const LevelDescription d = level(session, n);
        const ParsedSolution stored = parseSolutionString(d.solutions[n == 14 ? 0 : 1].text);
        const LevelCell tap = hintCell(d, "tapPP1");
        bool found = false;
        for (const SolutionEntry& e : stored.entries)
            if (e.order == order) {
                found = true;
                EXPECT_NEAR(e.x, at(tap.k, tap.j).x, 0.01) << "level " << n;
                EXPECT_NEAR(e.y, at(tap.k, tap.j).y, 0.01) << "level " << n;
            }
        EXPECT_TRUE(found) << "level " << n;
    }
}

// Levels 1 to 40 name only scripts and tip buttons that exist, the two tip scripts sit on levels
// that also offer their tip's button, and every tutorial script is used at most once.
TEST(TutorialLevels, TutorialAndTipNamesAreKnown) {
    GameSession session;
    std::set<std::string> seen;
    for (int n = 1; n <= 40; ++n) {
        const LevelDescription d = level(session, n);
        if (!d.tutorial.empty()) {
            const auto& names = tutorialScriptNames();
            EXPECT_NE(std::find(names.begin(), names.end(), d.tutorial), names.end())
                << "level " << n;
            EXPECT_TRUE(seen.insert(d.tutorial).second) << d.tutorial << " used twice";
        }
        for (const auto& tip : d.tips) {
            const auto& names = tipButtonNames();
            EXPECT_NE(std::find(names.begin(), names.end(), tip), names.end())
                << "level " << n << ": " << tip;
        }
        auto shows = [&](const char* tip) {
            return std::find(d.tips.begin(), d.tips.end(), tip) != d.tips.end();
        };
        if (d.tutorial == "Tutorial5") {
            EXPECT_TRUE(shows("SpeedPlayTip")) << "level " << n;
        }
        if (d.tutorial == "Tutorial8") {
            EXPECT_TRUE(shows("UnitBTip")) << "level " << n;
        }
        if (n == 26) {
            EXPECT_TRUE(shows("Level26Tip"));
        }
        if (n < 20) {
            EXPECT_FALSE(shows("pModeTip")) << "phase modes are locked below level 20";
        }
    }
    for (const char* t : {"Tutorial1", "Tutorial2", "Tutorial2a", "Tutorial3", "Tutorial4",
                          "Tutorial4a", "Tutorial5", "Tutorial6", "Tutorial7", "Tutorial8"})
        EXPECT_TRUE(seen.count(t)) << t << " is carried by no level";
}

// Solved levels needed to open level n: a gentle gate that all level files share. The divisions
// never land on a half, so rounding is plain.
namespace {

int unlockCount(int n) {
    auto rounded = [](int num, int den) { return (2 * num + den) / (2 * den); };
    if (n <= 3) return 0;
    if (n <= 14) return rounded((n - 3) * 6, 11);
    if (n <= 20) return 6 + rounded((n - 14) * 4, 6);
    if (n <= 47) return 10 + rounded((n - 20) * 20, 27);
    return 30 + rounded((n - 47) * 70, 74);
}

}  // namespace

// The first forty levels bring in one idea at a time: PushPull alone until the Rotator (27),
// the Mover from 34; no phase mode before level 20, where the control unlocks; and before any
// module can turn a block, every collector asks for a pattern some generator puts out.
TEST(TutorialLevels, TheFirstFortyLevelsOfferOnlyWhatHasBeenIntroduced) {
    GameSession session;
    for (int n = 1; n <= 40; ++n) {
        const LevelDescription d = level(session, n);
        EXPECT_EQ(d.level, n);
        EXPECT_EQ(d.unlock, unlockCount(n)) << "level " << n;
        EXPECT_TRUE(d.PushPull) << "level " << n;
        EXPECT_EQ(d.Rotator, n >= 27) << "level " << n;
        EXPECT_EQ(d.Mover, n >= 34) << "level " << n;
        EXPECT_FALSE(d.Switcher || d.Spinner || d.Combiner) << "level " << n;
        for (const auto& sol : d.solutions)
            for (const SolutionEntry& e : parseSolutionString(sol.text).entries) {
                if (n < 20) {
                    EXPECT_EQ(e.phaseMode, 1) << "level " << n << ": " << sol.name;
                }
                if (n < 27) {
                    EXPECT_EQ(e.kind, "PushPull") << "level " << n;
                }
            }
        if (n < 27) {
            for (const auto& c : d.collectors) {
                EXPECT_TRUE(
                    std::any_of(d.generators.begin(), d.generators.end(),
                                [&](const PatternMarker& g) { return g.pattern == c.pattern; }))
                    << "level " << n << ": nothing can turn a block yet";
            }
        }
        // The budget leaves room: every solving reference scores above zero.
        int solving = 0;
        for (const auto& sol : d.solutions) {
            if (sol.expect != "complete") continue;
            ++solving;
            ASSERT_TRUE(sol.score.has_value()) << "level " << n;
            EXPECT_GT(*sol.score, 0) << "level " << n;
        }
        EXPECT_GE(solving, 1) << "level " << n;
    }
}
