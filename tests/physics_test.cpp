#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

using namespace hm;

namespace {

constexpr int kBody = 11;   // meets itself
constexpr int kQuiet = 14;  // meets nothing: found by queries only
constexpr int kQuiet2 = 9;  // another such
constexpr float kFrame = 1.0f / 60;

struct EnterLog : Behaviour {
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(GameObject& other) override {
        log->push_back(gameObject().name() + ">" + other.name());
    }
};

// A world whose quiet layer meets nothing, as side markers and cells do in the game.
struct PhysicsRig {
    World w;
    std::vector<std::string> log;
    PhysicsRig() {
        for (int other = 0; other < 32; ++other)
            w.physics().setLayerCollision(kQuiet, other, false);
    }
    GameObject& circle(const char* name, Vec3 pos, int layer) {
        Template t{name, [this, layer](GameObject& o) {
                       o.setLayer(layer);
                       o.add<TriggerArea>().setCircle(0.55f);
                       o.add<EnterLog>().log = &log;
                   }};
        return w.scene().instantiate(t, pos);
    }
    GameObject* at(Vec2 p, int layer) {
        TriggerArea* a = w.physics().overlapPoint(p, 1u << layer);
        return a ? &a->gameObject() : nullptr;
    }
};

}  // namespace

// Areas that no step and no asker so far looked at are worked out late: whoever asks about
// their layer, or a step once they can meet something, sees each where it stands now.
TEST(PhysicsWaiting, AnAreaPassedOverByOtherAskersIsWhereItStandsWhenItsLayerIsAskedAbout) {
    PhysicsRig r;
    GameObject& marker = r.circle("marker", {0, 0, 0}, kQuiet);
    GameObject& body = r.circle("body", {20, 0, 0}, kBody);
    r.w.step(kFrame);
    ASSERT_EQ(r.at({0, 0}, kQuiet), &marker);
    // Moved across several grid cells, with steps and queries on the body's layer between.
    for (int i = 1; i <= 5; ++i) {
        marker.setPosition({static_cast<float>(i), 0, 0});
        EXPECT_FALSE(r.w.physics().settled()) << "a move, however quiet, is a change";
        EXPECT_EQ(r.at({20, 0}, kBody), &body);
        r.w.step(kFrame);
        EXPECT_TRUE(r.w.physics().settled());
    }
    EXPECT_EQ(r.at({0, 0}, kQuiet), nullptr) << "not where it was last worked out";
    EXPECT_EQ(r.at({5.3f, 0}, kQuiet), &marker);
    EXPECT_EQ(r.w.physics().overlapCircleAll({5, 0}, 0.1f, 1u << kQuiet).size(), 1u);

    // One that waits and is then removed is gone from every list: nothing is left to find.
    marker.setPosition({8, 0, 0});
    r.w.step(kFrame);
    r.w.scene().destroy(marker);
    r.w.step(kFrame);
    EXPECT_EQ(r.at({8, 0}, kQuiet), nullptr);
    EXPECT_TRUE(r.log.empty());
}

// What meets decides at the step, whatever the queries in between passed over.
TEST(PhysicsWaiting, AreasPassedOverByQueriesStillMeetAtTheStep) {
    struct Case {
        const char* what;
        int moverLayer;  // the moving area's layer while it moves
        int queryLayer;  // the layer asked about between the move and the step
        bool newLayer;   // the mover is put on the body layer after a step of waiting
    };
    const Case cases[] = {
        {"a body moved, then a query on a quiet layer", kBody, kQuiet, false},
        {"a quiet area moved, stepped past, then given the body layer", kQuiet, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsRig r;
        GameObject& mover = r.circle("mover", {-10, 0, 0}, c.moverLayer);
        r.circle("body", {0, 0, 0}, kBody);
        r.w.step(kFrame);
        mover.setPosition({0.6f, 0, 0});
        if (c.newLayer) {
            r.w.step(kFrame);  // the quiet area meets nothing, and is left waiting
            EXPECT_TRUE(r.log.empty());
            mover.setLayer(kBody);
        }
        EXPECT_EQ(r.at({30, 0}, c.queryLayer), nullptr);
        r.w.step(kFrame);
        EXPECT_EQ(r.log, (std::vector<std::string>{"mover>body", "body>mover"}));
    }
}

// A new layer counts at once for an area standing still: put on a quiet layer it meets nothing
// more, and it is found on whichever layer it stands on now, and on that one only.
TEST(PhysicsWaiting, AnAreaStandingStillOnANewLayerMeetsAndIsFoundAsThatLayerSays) {
    PhysicsRig r;
    GameObject& still = r.circle("still", {0, 0, 0}, kBody);
    GameObject& mover = r.circle("mover", {-10, 0, 0}, kBody);
    r.w.step(kFrame);
    still.setLayer(kQuiet);
    mover.setPosition({0.6f, 0, 0});
    r.w.step(kFrame);
    EXPECT_TRUE(r.log.empty()) << "it met the mover on the layer it left";
    EXPECT_EQ(r.at({-0.3f, 0}, kBody), nullptr);
    EXPECT_EQ(r.at({-0.3f, 0}, kQuiet), &still);
    still.setLayer(kQuiet2);
    EXPECT_EQ(r.at({-0.3f, 0}, kQuiet2), &still);
    EXPECT_EQ(r.at({-0.3f, 0}, kQuiet), nullptr);
}

// Layers made to meet after the areas on them were found meeting nothing meet from the next
// move on, whichever of the two moves.
TEST(PhysicsWaiting, AQuietLayerMadeToMeetMeetsOnTheNextMove) {
    for (const bool quietMoves : {true, false}) {
        SCOPED_TRACE(quietMoves ? "the quiet one moves" : "a body moves onto the quiet one");
        PhysicsRig r;
        GameObject& quiet = r.circle("quiet", {quietMoves ? -10.0f : 0.0f, 0, 0}, kQuiet);
        GameObject& body = r.circle("body", {quietMoves ? 0.0f : -10.0f, 0, 0}, kBody);
        r.w.step(kFrame);
        (quietMoves ? quiet : body).setPosition({-5, 0, 0});
        r.w.step(kFrame);
        r.w.physics().setLayerCollision(kQuiet, kBody, true);
        (quietMoves ? quiet : body).setPosition({0.6f, 0, 0});
        r.w.step(kFrame);
        EXPECT_EQ(r.log, (std::vector<std::string>{"quiet>body", "body>quiet"}));
    }
}

// A point query answers with the earliest created area holding the point on any of the layers
// asked about, whether those layers meet others or not.
TEST(PhysicsWaiting, APointQueryOnSeveralLayersPicksTheEarliestCreated) {
    for (const bool quietFirst : {true, false}) {
        SCOPED_TRACE(quietFirst ? "quiet made first" : "body made first");
        PhysicsRig r;
        GameObject& first = r.circle("first", {0, 0, 0}, quietFirst ? kQuiet : kBody);
        r.circle("second", {0.2f, 0, 0}, quietFirst ? kBody : kQuiet);
        EXPECT_EQ(r.w.physics().overlapPoint({0.1f, 0}, (1u << kQuiet) | (1u << kBody)),
                  first.triggerAreas().front());
    }
}
