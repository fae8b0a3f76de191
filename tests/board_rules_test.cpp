// Board-level rules that a whole run hides: which edge of an outline is drawn, what a blocked
// cell lets through, and the one form every contact failure takes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cargo/unit_b.hpp"
#include "module_rig.hpp"
#include "scene/level_run.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// ---------------------------------------------------------------------------------------------
// Edge outline

// The six neighbours of (2,4), side 1 (straight up) first, then clockwise.
const LevelCell kAround[6] = {{2, 5}, {3, 5}, {3, 4}, {2, 3}, {1, 4}, {1, 5}};

struct OutlineCase {
    const char* name;
    const char* neighbours;  // "1" where side k of (2,4) has a cell beyond it
    // Per edge of the outline of (2,4): '-' nothing (a cell beyond the side), '1' border1 (the
    // board ends here and at the next side clockwise), '2' border2 (the outline turns round the
    // cell beyond the next side clockwise).
    const char* edges;
};

void PrintTo(const OutlineCase& c, std::ostream* os) {
    *os << c.name;
}

class EdgeOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(EdgeOutline, ShowsTheEdgeThatTheNeighboursCall) {
    const OutlineCase& c = GetParam();
    std::vector<LevelCell> cells{{2, 4}};
    for (int k = 0; k < 6; ++k)
        if (c.neighbours[k] == '1') cells.push_back(kAround[k]);
    GameSession s;
    s.openLevel(smallBoard(cells, {5, 1}, sides({1}), {5, 2}, sides({1})), "");
    s.step();  // the builder's second pass makes the outlines
    s.step();  // and their first frame decides them

    GameObject* border = nullptr;
    for (auto* o : s.levelRoot()->children())
        if (o->name() == "Border" && distance(o->position().xy(), at(2, 4)) < 0.01f) border = o;
    ASSERT_NE(border, nullptr);
    std::string edges;
    for (int k = 1; k <= 6; ++k) {
        // Only the edges drawn are made.
        GameObject* part = border->child("edge" + std::to_string(k));
        GameObject* e1 = part ? part->child("border1") : nullptr;
        GameObject* e2 = part ? part->child("border2") : nullptr;
        const bool b1 = e1 && e1->activeInHierarchy();
        const bool b2 = e2 && e2->activeInHierarchy();
        edges += b1 && b2 ? '!' : b1 ? '1' : b2 ? '2' : part ? '?' : '-';
    }
    EXPECT_EQ(edges, c.edges);
}

INSTANTIATE_TEST_SUITE_P(Board, EdgeOutline,
                         testing::Values(OutlineCase{"alone", "000000", "111111"},
                                         OutlineCase{"surrounded", "111111", "------"},
                                         OutlineCase{"a cell above", "100000", "-11112"},
                                         OutlineCase{"above and up-right", "110000", "--1112"},
                                         OutlineCase{"down-right only", "001000", "12-111"},
                                         OutlineCase{"every other side", "101010", "-2-2-2"}),
                         caseName<OutlineCase>);

// ---------------------------------------------------------------------------------------------
// Blocked cell

struct WallCase {
    const char* tag;  // nullptr: an object that carries no tag of the game's
    int layer;
    bool stops;
};

void PrintTo(const WallCase& c, std::ostream* os) {
    *os << (c.tag ? c.tag : "untagged") << " on layer " << c.layer;
}

class BlockedCellContact : public testing::TestWithParam<WallCase> {};

// The session keeps side markers and buttons out of contact tracking; here those contacts are
// switched on, so that only the blocked cell's own rule keeps them silent.
TEST_P(BlockedCellContact, StopsEverythingButSideMarkersGuardsAndButtons) {
    const WallCase& c = GetParam();
    ModuleRig rig({{2, 5}}, "", {{2, 7}});
    PhysicsWorld& physics = rig.s.world().physics();
    for (int other = 0; other < 32; ++other) physics.setLayerCollision(c.layer, other, true);
    GameObject& probe = rig.scene().instantiate(Template{"Probe",
                                                         [&](GameObject& o) {
                                                             if (c.tag) o.setTag(c.tag);
                                                             o.setLayer(c.layer);
                                                             o.add<TriggerArea>().setCircle(0.15f);
                                                         }},
                                                toVec3(at(2, 7)));
    rig.s.step();
    rig.s.step();
    EXPECT_EQ(rig.run().error, c.stops) << probe.name();
    EXPECT_EQ(rig.sounds("ErrorPlay"), c.stops ? 1 : 0);
    EXPECT_EQ(rig.scene().countWithTag(board::kTagBlockActive), c.stops ? 1u : 0u)
        << "the wall's own highlight";
}

INSTANTIATE_TEST_SUITE_P(Board, BlockedCellContact,
                         testing::Values(WallCase{board::kTagUnitBMarker, board::kMarkerLayer,
                                                  false},
                                         WallCase{board::kTagButton, board::kControlsLayer, false},
                                         WallCase{board::kTagCombinerCollider, 0, false},
                                         WallCase{board::kTagUnitB, board::kUnitLayer, true},
                                         WallCase{board::kTagUnit, board::kUnitLayer, true},
                                         WallCase{nullptr, 0, true}));

// ---------------------------------------------------------------------------------------------
// Contacts: the time scale

struct ContactCase {
    const char* name;
    std::string arrangement;
    std::function<void(ModuleRig&)> make;  // brings the two parties together
};

void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class ContactSpeed : public testing::TestWithParam<ContactCase> {};

// Fast play runs at 2 or 4; whatever meets must bring the game back to normal speed itself. The
// run controller, which also holds the speed at 1 while an error stands, is switched off, so that
// only the party that reports the contact can do it.
TEST_P(ContactSpeed, BringsTheGameBackToNormalSpeed) {
    for (float fast : {2.0f, 4.0f}) {
        SCOPED_TRACE("from time scale " + std::to_string(static_cast<int>(fast)));
        const ContactCase& c = GetParam();
        ModuleRig rig(workbench(), c.arrangement, {{2, 2}});
        rig.s.logic().setEnabled(false);
        rig.s.world().time().setTimeScale(fast);
        c.make(rig);
        EXPECT_TRUE(rig.run().error);
        EXPECT_EQ(rig.s.world().time().timeScale(), 1.0f);
    }
}

GameObject& onlyAt(ModuleRig& rig, const char* tag, LevelCell c) {
    GameObject* o = objectAt(rig.scene(), tag, at(c.k, c.j));
    if (!o) throw std::runtime_error(std::string("nothing tagged ") + tag + " there");
    return *o;
}

void moveThere(ModuleRig& rig, GameObject& o, LevelCell c) {
    o.setPosition(toVec3(at(c.k, c.j)));
    rig.s.step();
}

const std::string kPusher = entry("PushPull", 60, 1, true, 1, 2, 5);

INSTANTIATE_TEST_SUITE_P(
    Board, ContactSpeed,
    testing::Values(ContactCase{"two modules on one cell",
                                joined({kPusher, entry("PushPull", 60, 2, true, 1, 2, 7)}),
                                [](ModuleRig& rig) {
                                    moveThere(rig, rig.unit(1), {2, 7});
                                }},
                    ContactCase{"a block in a blocked cell", "",
                                [](ModuleRig& rig) {
                                    moveThere(rig, rig.block(2, 4, sides({1})), {2, 2});
                                }},
                    ContactCase{"a block onto a module", kPusher,
                                [](ModuleRig& rig) {
                                    moveThere(rig, rig.block(2, 4, sides({1})), {2, 5});
                                }},
                    ContactCase{"a module onto a running combiner's guard",
                                joined({kPusher, formatCombinerEntry(at(2, 7).x, at(2, 7).y)}),
                                [](ModuleRig& rig) {
                                    GameObject& c = *rig.scene().findWithTag(board::kTagCombiner);
                                    for (auto* a : c.triggerAreas()) a->setEnabled(false);
                                    for (auto* a : c.child("CombinerCollider")->triggerAreas())
                                        a->setEnabled(true);
                                    moveThere(rig, rig.unit(1), {2, 7});
                                }},
                    ContactCase{"a module onto a generator", kPusher,
                                [](ModuleRig& rig) {
                                    // Its block would report the meeting as well.
                                    rig.scene().destroy(onlyAt(rig, board::kTagUnitB, {5, 1}));
                                    rig.s.step();
                                    moveThere(rig, rig.unit(1), {5, 1});
                                }},
                    ContactCase{"a module onto a collector", kPusher,
                                [](ModuleRig& rig) {
                                    moveThere(rig, rig.unit(1), {5, 2});
                                }},
                    ContactCase{
                        "a wrong pattern at a collector", "",
                        [](ModuleRig& rig) {
                            rig.block(5, 2, sides({4}));
                            rig.scene().send(onlyAt(rig, board::kTagCollector, {5, 2}), "Collect");
                        }}),
    caseName<ContactCase>);

// ---------------------------------------------------------------------------------------------
// What a failed run reports

struct FailureCase {
    const char* file;
    const char* reporter;
    LevelCell where;    // the reporter stands still on this cell
    std::size_t shown;  // error highlights shown: the reporter's and the other party's
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.file;
}

class FailedRun : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedRun, NamesWhereTheReporterStandsAndHighlightsBothParties) {
    const FailureCase& c = GetParam();
    const LevelDescription level = levelFromFile(c.file);
    GameSession s;
    const RunOutcome o = runLevel(s, level, level.solutions.at(0).text);
    ASSERT_EQ(o.result, "error") << outcomeLine(o);
    EXPECT_EQ(o.error.reporter, c.reporter);
    EXPECT_LT(distance(o.error.where, at(c.where.k, c.where.j)), 1e-4f)
        << o.error.where.x << ", " << o.error.where.y;
    const auto j = nlohmann::json::parse(outcomeJson(o));
    EXPECT_NEAR(j["error"]["x"].get<double>(), at(c.where.k, c.where.j).x, 0.006);
    EXPECT_NEAR(j["error"]["y"].get<double>(), at(c.where.k, c.where.j).y, 0.006);
    EXPECT_EQ(s.scene().countWithTag(board::kTagBlockActive), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Board, FailedRun,
    testing::Values(FailureCase{"into_blocked.json", "Block", {2, 7}, 2},
                    FailureCase{"wrong_pattern.json", "Collector", {2, 7}, 1},
                    FailureCase{"module_into_combiner.json", "CombinerCollider", {2, 6}, 2}));

}  // namespace
