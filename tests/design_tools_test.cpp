/*
 * Tests the tools a level designer works with: the marker rule, random board commands, design
 * checks, reference runs, drafts, the level writer and the icon view. Where a tool draws random
 * numbers, the test seeds the world and repeats the draws by hand from a second generator with the
 * same seed, so the number and order of draws are fixed too. The check tests start from a sound
 * level, change something small and look for a fragment of the reported problem. Level files come
 * from two folders named by macros, and some edits depend on the exact layout of their text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <span>
#include <thread>
#include <tuple>

#include "board/custom_editor.hpp"
#include "board/marker_gizmo.hpp"
#include "platform/canvas.hpp"
#include "platform/intern.hpp"
#include "scene/level_template.hpp"
#include "test_support.hpp"
#include "tools/design_view.hpp"
#include "tools/game_band.hpp"
#include "tools/level_check.hpp"
#include "tools/level_writer.hpp"
#include "tools/random_draft.hpp"
#include "tools/random_level.hpp"
#include "tools/reference_runs.hpp"

using namespace hm;
using namespace hm::test;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A bare world with design markers of the given kinds under one root carrying RandomLevel.
struct DesignRig {
    // The world owns the objects that tool and markers point into, so those pointers are good only
    // as long as this rig lives.
    World world;
    RandomLevel* tool = nullptr;
    // Kept in creation order, so markers[i] is the marker built from kinds[i]; the tests rely on
    // this when they compare kinds by index.
    std::vector<CustomEditor*> markers;

    // Names are matched to kinds by index, and a marker past the end of the names is called
    // "Marker". The tests that pass no names therefore get a board without border blocks.
    explicit DesignRig(std::vector<int> kinds, std::uint32_t seed = 1,
                       std::vector<std::string> names = {}) {
        // Seeding comes before the objects are made and before the first frame, so a test can
        // start its own Random from the same seed and meet the same draws.
        world.random().seed(seed);
        world.scene().instantiate(Template{
            "Design", [&](GameObject& root) {
                tool = &root.add<RandomLevel>();
                for (std::size_t i = 0; i < kinds.size(); ++i) {
                    GameObject& m =
                        root.scene().createChild(root, i < names.size() ? names[i] : "Marker");
                    // Each marker gets a place of its own, at x = 0, 1, 2 and so on.
                    m.setLocalPosition({static_cast<float>(i), 0, 0});
                    auto& e = m.add<CustomEditor>();
                    e.c = kinds[i];
                    markers.push_back(&e);
                }
            }});
    }
    void frame() { world.step(kFrame); }
    // Reads the kinds from the markers themselves, not from their tags, so a change made by a
    // command shows here at once, without waiting for a frame to retag the marker.
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (auto* m : markers) out.push_back(m->c);
        return out;
    }
    int count(int kind) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto* m : markers) n += m->c == kind;
        return n;
    }
};

// Reads in binary mode so that line ends arrive as they stand in the file; some edits below search
// for text that spans several lines. A file that cannot be opened gives an empty string.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Matches a fragment anywhere within a problem, so tests need not repeat the whole message. An
// empty list mentions nothing and gives false.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

// Puts one problem on each line, for the message shown when an expectation fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// ---- CustomEditor's per-frame rule ----

TEST(CustomEditor, EachKindGivesItsTagNamesAndClearsTheCheckBoxes) {
    struct Case {
        int c;
        const char* tag;
        const char* nm;
        const char* gizmo;
    };
    for (const Case& k : {Case{1, "GridGizmo", "Grid", "gridGizmo2.png"},
                          Case{2, "Block", "Block", "gridGizmo.png"},
                          Case{3, "CollectorGizmo", "Collector", "Collector.png"},
                          Case{4, "GeneratorGizmo", "Generator", "Generator.png"}}) {
        SCOPED_TRACE(k.c);
        DesignRig rig({1});
        CustomEditor& e = *rig.markers[0];
        // The kind is changed before any frame has run, so the single frame below applies the rule
        // to this kind alone and nothing is left over from the kind 1 the rig was built with.
        e.c = k.c;
        // All four boxes are ticked for each kind, so the test also sees that a kind clears the
        // boxes of the other kinds and not just its own.
        e.grid = e.block = e.collector = e.generator = true;
        rig.frame();
        EXPECT_EQ(e.gameObject().tag(), k.tag);
        EXPECT_EQ(e.nm, k.nm);
        EXPECT_EQ(e.gizmo, k.gizmo);
        EXPECT_FALSE(e.grid || e.block || e.collector || e.generator);
    }
}

TEST(CustomEditor, PatternIsMirroredForEveryKindAndUnknownKindsKeepTheirTag) {
    struct Case {
        int c;
        const char* tagAfter;  // the tag set by hand before the frame is "Hand"
    };
    // Kinds 0 and 5 lie just outside the known range 1 to 4, and kind 3 stands for the known ones.
    for (const Case& k : {Case{3, "CollectorGizmo"}, Case{0, "Hand"}, Case{5, "Hand"}}) {
        SCOPED_TRACE(k.c);
        DesignRig rig({1});
        CustomEditor& e = *rig.markers[0];
        e.gameObject().setTag("Hand");
        e.c = k.c;
        e.nm = "by hand";
        e.block = true;
        e.m1 = e.m4 = true;  // pattern {1, 4}
        rig.frame();
        EXPECT_EQ(e.gameObject().tag(), k.tagAfter);
        // The check box for side n lands at index n - 1: m1 sets entry 0 and m4 sets entry 3. This
        // holds for unknown kinds as well, although their tag and name stay as they were.
        EXPECT_EQ(e.tempStorage, (SidePattern{true, false, false, true, false, false}));
        const bool known = k.c >= 1 && k.c <= 4;
        // Kind 3 is the only known kind in the table above, which is why a single name is enough
        // here.
        EXPECT_EQ(e.nm, known ? "Collector" : "by hand");
        EXPECT_EQ(e.block, !known) << "an unknown kind leaves the check boxes alone";
    }
}

TEST(CustomEditor, RuleHoldsEveryFrameNotOnlyWhenTheKindChanges) {
    DesignRig rig({4});
    CustomEditor& e = *rig.markers[0];
    rig.frame();
    ASSERT_EQ(e.gameObject().tag(), "GeneratorGizmo");
    // The kind stays 4 while its results are overwritten. A rule that ran only on a change of kind
    // would leave "Elsewhere" and "renamed" in place.
    e.gameObject().setTag("Elsewhere");
    e.nm = "renamed";
    e.m2 = true;
    rig.frame();
    EXPECT_EQ(e.gameObject().tag(), "GeneratorGizmo");
    EXPECT_EQ(e.nm, "Generator");
    EXPECT_TRUE(e.tempStorage[1]);
}

// ---- RandomLevel's commands ----

TEST(RandomLevel, GridBlocksEachCellMarkerOnTheWorldsDrawOfOne) {
    for (std::uint32_t seed : {1u, 2u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        // Twelve cell markers come first, then a block and a collector. The last two must keep
        // their kind and use up no draw.
        DesignRig rig({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}, seed);
        // One frame passes before the command, so the markers already carry the tags that go with
        // their kinds when the tool runs.
        rig.frame();
        rig.tool->grid = true;
        rig.frame();
        EXPECT_FALSE(rig.tool->grid);
        // The same seed drawn by hand, one number from 0 to 1 per cell marker in scene order.
        Random replay(seed);
        std::vector<int> expected;
        // The upper bound of range is exclusive, so range(0, 2) gives 0 or 1. A draw of 1 turns
        // the marker into a block, kind 2, and a draw of 0 leaves it at kind 1.
        for (int i = 0; i < 12; ++i) expected.push_back(replay.range(0, 2) == 1 ? 2 : 1);
        expected.push_back(2);
        expected.push_back(3);
        EXPECT_EQ(rig.kinds(), expected);
        // Marker 11 is the last one that takes a draw, so its kind tells what that draw was: a
        // block means 1, a cell means 0.
        EXPECT_EQ(rig.tool->rnd, expected[11] == 2 ? 1 : 0) << "rnd holds the last draw";
    }
}

TEST(RandomLevel, GeneratorAndCollectorEachTakeOneCellMarkerUniformly) {
    for (std::uint32_t seed : {3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        // The block at index 0 shifts the cell markers to indices 1 to 5, so a tool that mistook a
        // draw among cells for an index among markers would pick the wrong one.
        DesignRig rig({2, 1, 1, 1, 1, 1}, seed);
        rig.frame();
        rig.tool->generator = true;
        rig.frame();
        // This extra frame lets the generator's marker take its new tag before the collector
        // command is given, whichever of the tool and the marker is updated first within a frame.
        rig.frame();
        rig.tool->collector = true;
        rig.frame();
        Random replay(seed);
        // Both commands draw from the one stream of the world, so the generator's number has to be
        // drawn first here as well. The second range is shorter by one because the generator has
        // used up a cell marker.
        const int g = replay.range(0, 5);  // among the five cell markers
        const int c = replay.range(0, 4);  // among the four left
        // Holds marker indices, not kinds. With g = 2 the generator goes to marker 3 and {1, 2, 4,
        // 5} is left; c = 2 then puts the collector on marker 4.
        std::vector<int> cellsLeft = {1, 2, 3, 4, 5};
        const int gAt = cellsLeft[static_cast<std::size_t>(g)];
        cellsLeft.erase(cellsLeft.begin() + g);
        const int cAt = cellsLeft[static_cast<std::size_t>(c)];
        EXPECT_EQ(rig.markers[static_cast<std::size_t>(gAt)]->c, 4);
        EXPECT_EQ(rig.markers[static_cast<std::size_t>(cAt)]->c, 3);
        EXPECT_EQ(rig.count(4), 1);
        EXPECT_EQ(rig.count(3), 1);
        EXPECT_EQ(rig.count(2), 1);
    }
    // Over many seeds every cell marker gets the generator now and then.
    std::set<int> chosen;
    // A uniform draw misses one given marker of four in 60 tries with a chance of about 3 in 100
    // million. The seeds are fixed, so the outcome is the same on each run.
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        DesignRig rig({1, 1, 1, 1}, seed);
        rig.frame();
        rig.tool->generator = true;
        rig.frame();
        for (int i = 0; i < 4; ++i)
            if (rig.markers[static_cast<std::size_t>(i)]->c == 4) chosen.insert(i);
    }
    EXPECT_EQ(chosen.size(), 4u);
}

TEST(RandomLevel, CommandsGivenTogetherNeverTakeTheSameMarker) {
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        DesignRig rig({1, 1, 1}, seed);
        rig.frame();
        // All three flags are up in the same frame, before any marker has been retagged. A tool
        // that went by tags alone could still see a fresh block or generator as a cell.
        rig.tool->grid = rig.tool->generator = rig.tool->collector = true;
        rig.frame();
        // The second frame shows that a command runs once: more draws or changes here would make
        // the kinds differ from the single pass replayed below.
        rig.frame();
        // In one frame: grid blocks what it draws a 1 for, the generator goes to one of the
        // markers still a cell, the collector to one of those left after that.
        Random replay(seed);
        std::vector<int> expected(3, 1);
        // Indices of the markers still free, in scene order. With draws 0, 1, 0 marker 1 becomes a
        // block and {0, 2} stay free; a draw of 1 then gives marker 2 the generator and marker 0
        // is left for the collector, so the result is {3, 2, 4}.
        std::vector<std::size_t> cells;
        for (std::size_t i = 0; i < 3; ++i) {
            if (replay.range(0, 2) == 1)
                expected[i] = 2;
            else
                cells.push_back(i);
        }
        // Generator before collector: the order decides which command gets which draw, and which
        // goes without when a single cell is left.
        for (int kind : {4, 3}) {
            // A command with no free cell takes no draw at all, so the replay must stop here too.
            if (cells.empty()) break;
            const auto pick =
                static_cast<std::size_t>(replay.range(0, static_cast<int>(cells.size())));
            expected[cells[pick]] = kind;
            // Erasing keeps the others in scene order, which the next draw counts on.
            cells.erase(cells.begin() + static_cast<long>(pick));
        }
        EXPECT_EQ(rig.kinds(), expected);
    }
}

TEST(RandomLevel, ResetSparesBorderBlocksAndCommandsWithoutTargetsDoNothing) {
    // Markers 0 and 1 are both blocks and differ only in name, so the result shows that reset goes
    // by the name "BorderBlock" when it decides which block to spare.
    DesignRig rig({2, 2, 3, 4, 1}, 1, {"Marker", "BorderBlock", "Marker", "Marker", "Marker"});
    rig.frame();
    rig.tool->reset = true;
    // The update flag is given along with reset. It has to be cleared as well and must not change
    // what reset does to the kinds.
    rig.tool->update = true;
    rig.frame();
    EXPECT_EQ(rig.kinds(), (std::vector<int>{1, 2, 1, 1, 1}));
    EXPECT_FALSE(rig.tool->reset);
    EXPECT_FALSE(rig.tool->update);

    // With blocks only, no command has a cell marker to work on. The kinds stay as they are, yet
    // the flags must still go down.
    DesignRig empty({2, 2}, 1);
    empty.frame();
    empty.tool->grid = empty.tool->generator = empty.tool->collector = true;
    empty.frame();
    EXPECT_EQ(empty.kinds(), (std::vector<int>{2, 2}));
    EXPECT_FALSE(empty.tool->grid || empty.tool->generator || empty.tool->collector);
}

// ---- the level file loader hands CustomEditor markers to the board ----

TEST(LevelTemplate, MarkersFromAFileCarryTheirKindAndPatternAndFollowTheRule) {
    // A level that fails to load makes value() throw, which ends the test here instead of letting
    // it compare against an empty level.
    const LevelDescription level =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 20)).value();
    GameSession s;
    s.openLevel(level, "");
    s.step();
    Scene& sc = s.scene();
    // Generators and collectors stand on a cell marker of their own, so they count among the grid
    // tags too. A blocked cell has just its block marker and is counted separately.
    EXPECT_EQ(sc.countWithTag("GridGizmo"),
              level.cells.size() + level.generators.size() + level.collectors.size());
    EXPECT_EQ(sc.countWithTag("Block"), level.blocked.size());
    auto collectors = sc.findAllWithTag("CollectorGizmo");
    ASSERT_EQ(collectors.size(), level.collectors.size());
    // Comparing by index also fixes the order: collectors are found in the scene in the order in
    // which the file lists them.
    for (std::size_t i = 0; i < collectors.size(); ++i)
        EXPECT_EQ(collectors[i]->get<CustomEditor>()->tempStorage, level.collectors[i].pattern);
    auto generators = sc.findAllWithTag("GeneratorGizmo");
    ASSERT_EQ(generators.size(), 1u);
    CustomEditor* g = generators[0]->get<CustomEditor>();
    EXPECT_EQ(g->tempStorage, level.generators[0].pattern);
    EXPECT_EQ(g->nm, "Generator");
    // A designer's change reaches the tag on the next frame.
    g->setKind(2);
    s.step();
    EXPECT_EQ(generators[0]->tag(), "Block");
    // Retagged by anything else, it is put back on the next frame, however long it sat idle.
    for (int i = 0; i < 5; ++i) s.step();
    generators[0]->setTag("GridGizmo");
    s.step();
    EXPECT_EQ(generators[0]->tag(), "Block");
}

// ---- design checks ----

TEST(DesignCheck, ASoundLevelPassesAndEveryKnownNameIsAccepted) {
    // This level serves as the sound starting point, so a problem found in the copies below must
    // come from the change made to them.
    const auto file = std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / "straight_clear.json";
    const FileCheck fc = checkLevelFile(file);
    EXPECT_FALSE(fc.unreadable);
    ASSERT_TRUE(fc.level);
    EXPECT_TRUE(fc.problems.empty()) << joined(fc.problems);
    // A tutorial that has a home level is accepted only there, so the copy is moved to that level
    // first. A name without a home keeps the level number of the file.
    for (auto name : kTutorialNames) {
        LevelDescription d = *fc.level;
        d.tutorial = std::string(name);
        for (const auto& home : kTutorialHomes)
            if (home.tutorial == name) d.level = home.level;
        // The phase-mode tip is locked on earlier levels, so the tips are added only from the
        // first level that allows them. Level26Tip is left out because it belongs to one level;
        // the copy at level 26 below covers it.
        if (d.level >= kFirstPhaseModeLevel)
            d.tips = {"UnitBTip", "MMTip", "SpeedPlayTip", "pModeTip"};
        EXPECT_TRUE(checkLevel(d).empty()) << name << ": " << joined(checkLevel(d));
    }
    LevelDescription d26 = *fc.level;
    d26.level = 26;
    // On level 26 the full list of tips has to pass, since that is the one level where Level26Tip
    // is allowed and phase mode is already open there.
    d26.tips.assign(kTipNames.begin(), kTipNames.end());
    EXPECT_TRUE(checkLevel(d26).empty()) << joined(checkLevel(d26));
}

TEST(DesignCheck, EachKindOfBadFileIsCaught) {
    const std::string good =
        readText(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR) / "straight.json");
    // Replaces the first match only, so a fragment that occurs more than once needs enough of its
    // surroundings to name the right place. If the fragment is gone from the file, the expectation
    // fails and the text comes back unchanged, so that the row is not mistaken for a working edit.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Each row is the good text with one edit and a fragment of the problem it must cause. The
    // rows with line breaks use the heading that follows to tell the generator's sides from the
    // collector's. The row without collectors keeps the old list under the key "x", so the text
    // still parses. In the solution rows the numbers after "True;1;" are the module's position: x
    // = 6.3 misses a cell centre, while 6;12.18 is a centre but is taken by the collector.
    const Case cases[] = {
        {"cell right of the band", edit("[2, 4]", "[6, 4]"),
         "cell [6, 4] lies outside the game band"},
        {"cell above the band", edit("[2, 4]", "[2, 12]"),
         "level 90: cell [2, 12] lies outside the game band, under the top bars"},
        {"cell under the budget", edit("[2, 4]", "[4, 11]"),
         "cell [4, 11] lies outside the game band, under the top bars"},
        {"cell under the palette row", edit("[2, 5]", "[1, 4]"),
         "level 90: cell [1, 4] lies outside the game band, under the palette row"},
        {"cell below the band", edit("[2, 4]", "[1, 2]"), "cell [1, 2] lies outside the game band"},
        {"collector outside the band", edit("\"cell\": [2, 7]", "\"cell\": [-2, 7]"),
         "collector [-2, 7] lies outside"},
        {"generator on a blocked cell", edit("\"cells\"", "\"blocked\": [[2, 6]],\n  \"cells\""),
         "already used"},
        {"no collector", edit("\"collectors\": [", "\"collectors\": [], \"x\": ["),
         "one to three collectors"},
        {"four collectors",
         edit("\"collectors\": [",
              "\"collectors\": [{\"cell\": [3, 5], \"sides\": [1, 4]}, {\"cell\": [3, 6], "
              "\"sides\": [1, 4]}, "
              "{\"cell\": [3, 7], \"sides\": [1, 4]},"),
         "one to three collectors"},
        {"a side twice",
         edit("\"sides\": [1, 4]\n    }\n  ],\n  \"collectors\"",
              "\"sides\": [1, 4, 1]\n    }\n  ],\n  \"collectors\""),
         "lists side 1 twice"},
        {"a side that is not 1 to 6", edit("\"sides\": [1, 4]", "\"sides\": [7]"),
         "side numbers 1 to 6"},
        {"a pattern no block shows",
         edit("\"sides\": [1, 4]\n    }\n  ],\n  \"solutions\"",
              "\"sides\": [1, 2]\n    }\n  ],\n  \"solutions\""),
         "collector 1 asks for {1, 2}, which no generator's block shows in any turn"},
        {"unlock count of its own level", edit("\"LUnits\": 3,", "\"LUnits\": 3, \"unlock\": 90,"),
         "unlock count 90"},
        {"unlock count beyond 120", edit("\"LUnits\": 3,", "\"LUnits\": 3, \"unlock\": 121,"),
         "unlock count 121"},
        {"unknown tutorial", edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tutorial\": \"phase\","),
         "tutorial \"phase\" is not a known tutorial"},
        {"tutorial name in the wrong case",
         edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tutorial\": \"tutorial1\","),
         "not a known tutorial"},
        {"unknown tip",
         edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tips\": [\"MMTip\", \"Push it.\"],"),
         "tip \"Push it.\" is not a known tip"},
        {"tutorial away from its level",
         edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tutorial\": \"Tutorial6\","),
         "tutorial \"Tutorial6\" belongs to level 20"},
        {"fixed level without its tutorial", edit("\"level\": 90,", "\"level\": 14,"),
         "level 14 carries tutorial \"Tutorial4\", not \"\""},
        {"level tip on another level",
         edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tips\": [\"Level26Tip\"],"),
         "belongs to level 26"},
        {"phase-mode tip while it is locked",
         edit("\"level\": 90,\n  \"title\": \"Straight delivery\",\n  \"LUnits\": 3,",
              "\"level\": 19, \"LUnits\": 3, \"tips\": [\"pModeTip\"],"),
         "locked below level 20"},
        {"tip twice", edit("\"LUnits\": 3,", "\"LUnits\": 3, \"tips\": [\"MMTip\", \"MMTip\"],"),
         "tip \"MMTip\" is listed twice"},
        {"no budget", edit("\"LUnits\": 3,", "\"LUnits\": 0,"), "budget LUnits is 0"},
        {"no completing solution", edit("\"expect\": \"complete\"", "\"expect\": \"timeout\""),
         "unsolved"},
        {"completing solution without a score", edit("\"score\": 2,", ""), "names no score"},
        {"score above the budget", edit("\"score\": 2,", "\"score\": 4,"),
         "outside 0 to the budget"},
        {"module off the lattice", edit("True;1;6;9", "True;1;6.3;9"), "not a cell centre"},
        {"module on the collector", edit("True;1;6;9", "True;1;6;12.18"),
         "not a free cell of this board"},
        {"module off the board", edit("True;1;6;9", "True;1;7.38;9.8"),
         "not a free cell of this board"},
        {"two modules on one cell", edit("True;1;6;9", "True;1;6;9*PushPull;0;2;True;1;6;9"),
         "two pieces on"},
        {"malformed entry", edit("True;1;6;9", "True;1;6;9*PushPull;0"), "malformed entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileCheck fc = checkLevelText(c.text, "bad.json");
        // A faulty design is still a readable file. The unreadable flag is kept for input that
        // gives no level to check, as in the three cases after this loop.
        EXPECT_FALSE(fc.unreadable);
        // Other problems may be reported beside the expected one, since a single edit can break
        // several rules, such as moving a cell that something else needs.
        EXPECT_TRUE(mentions(fc.problems, c.expected)) << joined(fc.problems);
    }
    EXPECT_TRUE(checkLevelText("{ not json", "x.json").unreadable);
    EXPECT_TRUE(checkLevelFile("/nonexistent/level.json").unreadable);
    EXPECT_TRUE(checkLevelFile(HEXMACHINA_TEST_DATA_DIR).unreadable)
        << "a folder is not a level file";
}

TEST(DesignCheck, DescriptionsBuiltInCodeMeetTheLoadersRulesToo) {
    // These faults are put straight into the description, without passing through the file loader,
    // so checkLevel has to find them by itself.
    LevelDescription d = levelFromFile("straight.json");
    d.blocked.push_back(d.generators[0].cell);
    d.collectors.push_back(d.collectors[0]);
    const auto problems = checkLevel(d);
    EXPECT_TRUE(mentions(problems, "generator [2, 6] stands on a blocked cell"))
        << joined(problems);
    EXPECT_TRUE(mentions(problems, "collector [2, 7] shares its cell")) << joined(problems);
    // The list is emptied after the duplicate was tested, which takes the count below the allowed
    // one to three.
    d.collectors.clear();
    EXPECT_TRUE(mentions(checkLevel(d), "has 0 collectors"));
}

TEST(DesignCheck, TheEdgesOfEachRuleAreAccepted) {
    const LevelDescription base = levelFromFile("straight_clear.json");
    struct Case {
        const char* what;
        std::function<void(LevelDescription&)> change;
    };
    // Each case sits exactly on a limit. Unlock may reach 120 but must stay below the level's own
    // number, so that case moves to level 121. In the corner cells, column 4 ends at row 10, one
    // lower than its neighbours, because of the budget display. The budget of one also lowers the
    // score to 0, so that the score keeps within the budget.
    const Case cases[] = {
        {"three collectors",
         [](LevelDescription& d) {
             d.collectors.push_back({{3, 7}, sides({1, 4})});
             d.collectors.push_back({{1, 7}, sides({1, 4})});
         }},
        {"score 0", [](LevelDescription& d) { d.solutions[0].score = 0; }},
        {"score the whole budget", [](LevelDescription& d) { d.solutions[0].score = d.LUnits; }},
        {"unlock 120 on level 121",
         [](LevelDescription& d) {
             d.level = 121;
             d.unlock = 120;
         }},
        {"unlock one below the level", [](LevelDescription& d) { d.unlock = d.level - 1; }},
        {"cells in the band's corners",
         [](LevelDescription& d) {
             d.cells.insert(d.cells.end(),
                            {{-1, 5}, {-1, 11}, {5, 5}, {5, 11}, {0, 5}, {0, 11}, {4, 10}});
         }},
        {"budget of one",
         [](LevelDescription& d) {
             d.LUnits = 1;
             d.solutions[0].score = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one change from reaching the next.
        LevelDescription d = base;
        c.change(d);
        EXPECT_TRUE(checkLevel(d).empty()) << joined(checkLevel(d));
    }
}

TEST(DesignCheck, CombinerLevelsMayAskForPatternsNoSingleBlockShows) {
    LevelDescription d = levelFromFile("straight.json");
    // Turning a pattern keeps its number of sides, so a block with the two sides {1, 4} cannot
    // show three in any turn.
    d.collectors[0].pattern = sides({1, 2, 4});
    EXPECT_TRUE(mentions(checkLevel(d), "no generator's block"));
    d.collectors[0].pattern = sides({2, 5});  // {1, 4} turned by one step
    EXPECT_FALSE(mentions(checkLevel(d), "no generator's block"));
    d.collectors[0].pattern = sides({1, 2, 4});
    // The same pattern that was refused above passes once the level has a Combiner, since blocks
    // can then be joined into shapes that no generator gives out.
    d.Combiner = true;
    EXPECT_FALSE(mentions(checkLevel(d), "no generator's block"));
}

TEST(DesignCheck, ASetOfLevelsHasNoRepeatedNumberOrBoard) {
    const LevelDescription a = levelFromFile("straight.json");
    LevelDescription b = a;
    // A number of its own, so that the shared board is what the set is tested for and not a
    // repeated level number.
    b.level = a.level + 1;
    std::reverse(b.cells.begin(), b.cells.end());  // the same board written in another order
    LevelDescription c = b;
    // The cells are the same as in b, so the collector's pattern alone makes this another board.
    c.collectors[0].pattern = sides({2, 5});
    // The vectors hold copies, so the changes made to c further down do not reach them.
    const std::vector<LevelDescription> same = {a, b}, differ = {a, c}, twice = {a, a};
    EXPECT_TRUE(mentions(checkLevelSet(same), "share one board"));
    EXPECT_TRUE(checkLevelSet(differ).empty()) << joined(checkLevelSet(differ));
    LevelDescription swapped = b;  // generator and collector change places
    // The two cells are still in use, but with their roles exchanged. That counts as a different
    // board, so the comparison must tell generators from collectors.
    std::swap(swapped.generators[0].cell, swapped.collectors[0].cell);
    const std::vector<LevelDescription> ends = {a, swapped};
    EXPECT_TRUE(checkLevelSet(ends).empty()) << joined(checkLevelSet(ends));
    EXPECT_TRUE(mentions(checkLevelSet(twice), "is given twice"));
    LevelDescription e = c;
    e.level = a.level + 2;
    // The file's level is 90, so c is level 91 and e is level 92, the numbers the message must
    // list. The two also share a board, but the test looks just for the tutorial's problem.
    c.tutorial = e.tutorial = "Tutorial5";
    const std::vector<LevelDescription> taughtTwice = {c, e};
    EXPECT_TRUE(mentions(checkLevelSet(taughtTwice), "tutorial \"Tutorial5\" is on levels 91, 92"))
        << joined(checkLevelSet(taughtTwice));
}

// ---- reference runs ----

TEST(ReferenceRuns, ParallelRunsGiveTheSameRowsInLevelOrder) {
    std::vector<LevelDescription> levels;
    for (const char* f :
         {"straight.json", "wrong_pattern.json", "mover_line.json", "switcher_flip.json"})
        levels.push_back(levelFromFile(f));
    levels.push_back(loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 20)).value());
    // The last argument is the number of threads. The run on one thread is the yardstick for the
    // run on four.
    const auto serial = runReferences(levels, HEXMACHINA_SOURCE_DATA_DIR, 1);
    const auto parallel = runReferences(levels, HEXMACHINA_SOURCE_DATA_DIR, 4);
    ASSERT_EQ(serial.size(), parallel.size());
    // Rows lie in one flat list, a row per solution, by level and then by solution within the
    // level. The index therefore runs on across levels and is not reset in the loop.
    std::size_t i = 0;
    for (const auto& level : levels) {
        for (const auto& sol : level.solutions) {
            SCOPED_TRACE(level.title + " / " + sol.name);
            EXPECT_EQ(parallel[i].level, level.level);
            EXPECT_EQ(parallel[i].name, sol.name);
            EXPECT_TRUE(parallel[i].ok) << outcomeLine(parallel[i].outcome);
            // Equal frame counts show that a world plays out the same when others run beside it,
            // which an equal result alone would not prove.
            EXPECT_EQ(parallel[i].outcome.frames, serial[i].outcome.frames);
            EXPECT_EQ(parallel[i].outcome.result, serial[i].outcome.result);
            EXPECT_EQ(parallel[i].outcome.score, serial[i].outcome.score);
            ++i;
        }
    }
    EXPECT_EQ(referenceTable(serial), referenceTable(parallel));
}

TEST(ReferenceRuns, AReferenceThatDoesNotDoWhatItSaysFailsAndSaysWhy) {
    LevelDescription d = levelFromFile("straight.json");
    // The three added entries reuse a solution that completes with score 2. The first claims 3,
    // the second claims an error and names no score, and the third makes the right claim but
    // carries an entry that has to be skipped, which counts as a failure too. With the original
    // that gives 4 solutions and 3 failures.
    d.solutions.push_back({"claims a better score", d.solutions[0].text, 3, "complete"});
    d.solutions.push_back({"claims an error", d.solutions[0].text, std::nullopt, "error"});
    d.solutions.push_back(
        {"has a broken entry", d.solutions[0].text + "*PushPull;0", 2, "complete"});
    const std::vector<LevelDescription> levels = {d};
    const VerifyReport report = verifyReferenceSolutions(levels, HEXMACHINA_SOURCE_DATA_DIR, 2);
    EXPECT_EQ(report.levels, 1);
    EXPECT_EQ(report.solutions, 4);
    EXPECT_EQ(report.failures, 3);
    EXPECT_NE(report.text.find("complete FAILED (expected complete, score 3)"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("complete FAILED (expected error)"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("1 entries skipped"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("1 levels, 4 solutions, 3 failures, "), std::string::npos)
        << report.text;
}

// ---- drafts ----

TEST(GameBand, HoldsSevenColumnsThatFitTheScreenAndClearThePanels) {
    const auto band = gameBandCells();
    // Seven rows a column between the palette row and the top bars, one fewer under the budget.
    EXPECT_EQ(band.size(), 48u);
    for (LevelCell c : band) {
        // The cells are hexagons with corners to the left and right, so the larger radius is the
        // one that counts sideways and the smaller one up and down.
        const Vec2 p = board::latticeCentre(c.k, c.j);
        EXPECT_GE(p.x - board::kCircumradius, 0.37f);
        EXPECT_LE(p.x + board::kCircumradius, 11.63f);
        // The lower edge of a cell has to clear the whole circle in which a tap counts for the
        // palette, so that a tap on the board is not taken for one on a palette button.
        EXPECT_GE(p.y - board::kInradius, kPaletteY + kPaletteTapRadius);
        // The upper limit depends on the column: it is lower where the budget is shown, which is
        // why that column has six rows.
        EXPECT_LE(p.y + board::kInradius, bandTopOver(c.k));
        EXPECT_LE(bandTopOver(c.k), kHudTop - kBarMeterHeight * 0.5f);
    }
    // The built-in boards lie inside it.
    for (int n : {14, 20, 47}) {
        const auto d = loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, n)).value();
        for (auto c : d.cells) EXPECT_TRUE(inGameBand(c)) << n;
    }
}

TEST(RandomDraft, SameSeedSameBoardAndTheDraftIsSoundButUnsolved) {
    int drafted = 0;
    std::set<std::string> boards;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::string why;
        // The arguments are the seed, the number of cells on the whole board and the level number;
        // the size and level are confirmed further down.
        const auto d = draftRandomLevel({seed, 19, 5}, &why);
        const auto again = draftRandomLevel({seed, 19, 5});
        // A refusal has to repeat as well: the same seed either gives a board both times or
        // neither time.
        ASSERT_EQ(d.has_value(), again.has_value());
        if (!d) {
            // A seed may find no room for both ends. That is accepted here as long as the reason
            // says so, and the count after the loop limits how often it may happen.
            EXPECT_NE(why.find("no room"), std::string::npos);
            continue;
        }
        ++drafted;
        const std::string text = formatLevelFile(*d);
        EXPECT_EQ(text, formatLevelFile(*again));
        // Keeps the text from the cells onward. What is written before them, such as the level
        // number or title, cannot make two equal boards look different.
        boards.insert(text.substr(text.find("\"cells\"")));
        // Each cell of the board is listed under exactly one of the four headings, so together
        // they add up to the 19 asked for.
        EXPECT_EQ(d->cells.size() + d->blocked.size() + d->generators.size() + d->collectors.size(),
                  19u);
        EXPECT_EQ(d->generators.size(), 1u);
        EXPECT_EQ(d->collectors.size(), 1u);
        EXPECT_GT(d->blocked.size(), 0u);
        // Written and read back it is the same level, and the only thing wrong with it is
        // that nobody has solved it yet.
        const FileCheck fc = checkLevelText(text, "draft.json");
        ASSERT_TRUE(fc.level) << joined(fc.problems);
        EXPECT_EQ(fc.level->cells, d->cells);
        EXPECT_EQ(fc.level->blocked, d->blocked);
        EXPECT_EQ(fc.level->generators[0].pattern, d->generators[0].pattern);
        EXPECT_EQ(fc.level->level, 5);
        // Compares the whole list, so any further problem would fail the test and not just a
        // missing one.
        EXPECT_EQ(fc.problems,
                  std::vector<std::string>{"unsolved: no reference solution completes the level"});
        // What the draft does claim is true: the empty board runs out of time.
        const auto runs =
            runReferences(std::vector<LevelDescription>{*fc.level}, HEXMACHINA_SOURCE_DATA_DIR, 1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(runs[0].ok) << outcomeLine(runs[0].outcome);
    }
    // At most two of the twelve seeds may be refused, so the checks inside the loop cannot be
    // skipped for most of them unnoticed.
    EXPECT_GE(drafted, 10);
    EXPECT_EQ(boards.size(), static_cast<std::size_t>(drafted))
        << "different seeds, different boards";
}

TEST(RandomDraft, ABoardTooSmallForBothEndsIsRefusedWithTheReason) {
    int refused = 0;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        std::string why;
        // Three cells leave very little room for a generator and a collector, so some seeds
        // succeed and others do not. The two counts at the end make sure that both branches were
        // taken.
        const auto d = draftRandomLevel({seed, 3, 1}, &why);
        if (d) {
            EXPECT_EQ(d->generators.size(), 1u);
            EXPECT_EQ(d->collectors.size(), 1u);
        } else {
            ++refused;
            EXPECT_NE(why.find("seed " + std::to_string(seed)), std::string::npos) << why;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 20);
}

TEST(LevelWriter, EveryFieldSurvivesAWriteAndARead) {
    LevelDescription d = levelFromFile("f_every_field.json");
    // Quotes and backslashes have a meaning of their own in JSON, so this title comes back intact
    // only if the writer escapes them.
    d.title = "Quotes \"and\" \\ slashes";
    d.Rotator = d.Combiner = true;
    const LevelDescription back = parseLevelFile(formatLevelFile(d), "written.json").value();
    EXPECT_EQ(back.level, d.level);
    EXPECT_EQ(back.title, d.title);
    EXPECT_EQ(back.LUnits, d.LUnits);
    EXPECT_EQ(back.unlock, d.unlock);
    // Ties the six module flags into one comparison, in the same order on both sides; a new flag
    // has to be added to both lists.
    EXPECT_EQ(std::tie(back.PushPull, back.Mover, back.Switcher, back.Rotator, back.Spinner,
                       back.Combiner),
              std::tie(d.PushPull, d.Mover, d.Switcher, d.Rotator, d.Spinner, d.Combiner));
    EXPECT_EQ(back.cells, d.cells);
    EXPECT_EQ(back.blocked, d.blocked);
    // The sizes are asserted before the first element is read, so a lost generator ends the test
    // instead of reading past an empty list.
    ASSERT_EQ(back.generators.size(), d.generators.size());
    EXPECT_EQ(back.generators[0].pattern, d.generators[0].pattern);
    EXPECT_EQ(back.collectors[0].cell, d.collectors[0].cell);
    EXPECT_EQ(back.tutorial, d.tutorial);
    EXPECT_EQ(back.tips, d.tips);
    ASSERT_EQ(back.solutions.size(), d.solutions.size());
    for (std::size_t i = 0; i < d.solutions.size(); ++i) {
        EXPECT_EQ(back.solutions[i].name, d.solutions[i].name);
        EXPECT_EQ(back.solutions[i].text, d.solutions[i].text);
        EXPECT_EQ(back.solutions[i].score, d.solutions[i].score);
        EXPECT_EQ(back.solutions[i].expect, d.solutions[i].expect);
    }
}

// Verify runs worlds on several threads at once, and every world interns its tags and message
// names in the one table of the process.
TEST(ReferenceRuns, NamesInternedOnManyThreadsAgree) {
    constexpr int kThreads = 8, kNames = 3000;
    // Filled to full size before the threads start. Each thread writes to its own row, so the
    // results need no lock and the interning table is the one thing the threads share.
    std::vector<std::vector<NameId>> ids(kThreads, std::vector<NameId>(kNames));
    {
        // The threads join when the pool goes out of scope at the end of this block, so the ids
        // are complete before they are read below.
        std::vector<std::jthread> pool;
        for (int t = 0; t < kThreads; ++t)
            pool.emplace_back([t, &ids] {
                for (int n = 0; n < kNames; ++n) {
                    // Thread 0 starts with name 0 and thread 1 with name 2999, so new names are
                    // added from both ends while other threads ask for the same ones.
                    const int i = (t % 2) ? kNames - 1 - n : n;  // half of them backwards
                    ids[t][i] = internName("threaded name " + std::to_string(i));
                }
            });
    }
    EXPECT_EQ(internName(""), 0u) << "the empty name is the tag of a fresh object";
    EXPECT_EQ(nameOf(0), "");
    std::set<NameId> distinct;
    for (int i = 0; i < kNames; ++i) {
        // Whichever thread came first with a name, the others must have been given the same id for
        // it.
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(ids[t][i], ids[0][i]) << i;
        EXPECT_EQ(nameOf(ids[0][i]), "threaded name " + std::to_string(i));
        distinct.insert(ids[0][i]);
    }
    // Agreement alone would also hold if all names shared one id; the count shows that each name
    // has an id of its own.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
}

// ---- the design view ----

namespace {

// Keeps what was drawn: the colour and the middle of each shape.
struct RecordingCanvas : Canvas {
    struct Shape {
        Vec2 centre;
        Color color;
    };
    std::vector<Shape> shapes;
    // The size has to match the screen size that the test gives its camera, or the points it looks
    // up would not fall where the shapes were drawn.
    int width() const override { return 540; }
    int height() const override { return 960; }
    void clear(Color) override {}
    void fillPolygon(std::span<const Vec2> points, Color color) override {
        // The mean of the points stands for the middle of the shape, so an icon's symmetric parts
        // are found at the place the icon marks.
        Vec2 sum{};
        for (Vec2 p : points) sum = sum + p;
        shapes.push_back({sum * (1.0f / static_cast<float>(points.size())), color});
    }
    void fillCircle(Vec2 centre, float, Color color) override { shapes.push_back({centre, color}); }
    // A line is recorded like a polygon, by the mean of its points. Its width and whether it is
    // closed do not matter to these tests.
    void strokePolyline(std::span<const Vec2> points, float, Color color, bool) override {
        fillPolygon(points, color);
    }
    void drawText(std::string_view, Vec2, float, Color, TextAlign, float) override {}
    Vec2 measureText(std::string_view, float) override { return {}; }
    // Colours drawn within a few pixels of p.
    std::set<std::tuple<int, int, int>> colorsNear(Vec2 p) const {
        std::set<std::tuple<int, int, int>> out;
        for (const auto& s : shapes)
            if (distance(s.centre, p) < 4.0f) out.insert({s.color.r, s.color.g, s.color.b});
        return out;
    }
};

}  // namespace

TEST(DesignView, EveryMarkerAndMarkedPointShowsItsIconAndAnUnknownIconShowsMagenta) {
    const LevelDescription level =
        loadLevelFile(levelFilePath(HEXMACHINA_SOURCE_DATA_DIR, 20)).value();
    GameSession s;
    s.openLevel(level, level.solutions[0].text);
    s.step();
    // A copy of the world's camera, so the new screen size does not change the one the game uses.
    Camera cam = s.world().camera();
    cam.screenWidth = 540;
    cam.screenHeight = 960;
    // Paints onto a new canvas on each call, so a marker changed between two calls shows its new
    // icon and shapes from the earlier picture are gone.
    auto iconColorsAt = [&](Vec2 world) {
        RecordingCanvas canvas;
        paintDesignMarkers(s.scene(), cam, canvas);
        return canvas.colorsNear(cam.worldToScreen(world));
    };
    const auto generatorAt = at(level.generators[0].cell.k, level.generators[0].cell.j);
    const auto blockedAt = at(level.blocked[0].k, level.blocked[0].j);
    const auto generatorIcons = iconColorsAt(generatorAt);
    EXPECT_TRUE(generatorIcons.count({90, 230, 200})) << "the generator's icon";
    EXPECT_TRUE(generatorIcons.count({120, 200, 255})) << "and the cell marker under it";
    EXPECT_TRUE(iconColorsAt(blockedAt).count({255, 110, 110})) << "a blocked cell's cross";
    // Each PushPull marks the two cells ahead of it; the first stands at (6, 12.18) facing up.
    EXPECT_GE(s.scene().findAllWithTag(board::kTagUnit).size(), 3u);
    // The first marked point lies one cell step above the module, in the direction it faces.
    EXPECT_TRUE(iconColorsAt({6.0f, 12.18f + board::kCellStep}).count({255, 240, 90}));
    int points = 0;
    // Adds 1 for each object that carries a MarkerGizmo; three modules with two points each give
    // 6.
    for (const GameObject* o : s.scene().objects()) points += o->get<MarkerGizmo>() != nullptr;
    EXPECT_EQ(points, 3 * 2) << "two marked points per PushPull";

    // Differs from the known name in upper and lower case alone, so the lookup must be exact. No
    // frame may run before the next painting, since the marker rule would write the proper icon
    // name back.
    s.scene().findAllWithTag("GeneratorGizmo")[0]->get<CustomEditor>()->gizmo = "generator.PNG";
    EXPECT_TRUE(iconColorsAt(generatorAt).count({255, 0, 255}));
}

TEST(ReferenceTable, AFailedRowShowsTheWholeNameAndWhatWasExpected) {
    // Filled in by hand without running a level. The ok flag is not set here, and the row must
    // read as failed.
    ReferenceRun run;
    run.level = 7;
    run.title = "Two belts";
    // Long on purpose: a table that cuts names to the width of a column would lose the end of it.
    run.name = "the long way round, through both switchers and back";
    run.expected = "complete";
    run.expectedScore = 4;
    run.outcome.result = "complete";
    run.outcome.score = 3;
    const std::string table = referenceTable(std::span<const ReferenceRun>(&run, 1));
    EXPECT_NE(table.find(run.name), std::string::npos) << table;
    EXPECT_NE(table.find("FAILED (expected complete, score 4)"), std::string::npos) << table;
}
