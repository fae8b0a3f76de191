#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.hpp"
#include "platform/game_object.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/intern.hpp"
#include "platform/painter.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

using namespace hm;

namespace {

struct Recorder : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string id;
    int value = 0;
    const MessageTable* messages() const override {
        static const MessageTable table = MessageTable::of<Recorder>(
            {{"Ping", &Recorder::Ping}, {"SetValue", &Recorder::SetValue}});
        return &table;
    }
    void awake() override { rec("awake"); }
    void onEnable() override { rec("enable"); }
    void start() override { rec("start"); }
    void update() override { rec("update"); }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
    void onTriggerEnter(GameObject& other) override { rec("enter:" + other.name()); }
    void Ping() { rec("ping"); }
    void SetValue(int v) { value = v; }
    void rec(const std::string& what) {
        if (log) log->push_back(id + ":" + what);
    }
};

Template recorderTemplate(std::vector<std::string>& log, std::string id, std::string tag = "") {
    return Template{id, [&log, id, tag](GameObject& root) {
                        auto& r = root.add<Recorder>();
                        r.log = &log;
                        r.id = id;
                        if (!tag.empty()) root.setTag(tag);
                    }};
}

// A recorder with a round trigger area the size of a piece.
Template circleRecorder(std::vector<std::string>& log, std::string id) {
    return Template{id, [&log, id](GameObject& o) {
                        auto& r = o.add<Recorder>();
                        r.log = &log;
                        r.id = id;
                        o.add<TriggerArea>().setCircle(0.55f);
                    }};
}

}  // namespace

TEST(Scene, LifecycleRunsInFrameOrderAndRemovalWaitsForFrameEnd) {
    World w;
    std::vector<std::string> log;
    GameObject& a = w.scene().instantiate(recorderTemplate(log, "a"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    w.step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update"}));
    log.clear();
    const ObjectRef ref = a.ref();
    w.scene().destroy(a);
    EXPECT_EQ(w.scene().get(ref), &a) << "a marked object lives until the end of the frame";
    w.step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
    EXPECT_EQ(w.scene().get(ref), nullptr);
    w.scene().send(ref, "Ping");  // a null reference is harmless
}

TEST(Scene, HierarchyIsBuiltBeforeAnyAwakeRootFirst) {
    World w;
    std::vector<std::string> log;
    Template t{"root", [&](GameObject& root) {
                   auto& r = root.add<Recorder>();
                   r.log = &log;
                   r.id = "root";
                   GameObject& c = root.scene().createChild(root, "child");
                   auto& cr = c.add<Recorder>();
                   cr.log = &log;
                   cr.id = "child";
               }};
    GameObject& root = w.scene().instantiate(t, {2, 3, 0}, 90);
    EXPECT_EQ(log, (std::vector<std::string>{"root:awake", "root:enable", "child:awake",
                                             "child:enable"}));
    GameObject* child = root.child("child");
    ASSERT_NE(child, nullptr);
    child->setLocalPosition({1, 0, 0});
    EXPECT_NEAR(child->position().x, 2.0f, 1e-5f);  // rotated 90 degrees counter-clockwise
    EXPECT_NEAR(child->position().y, 4.0f, 1e-5f);
}

TEST(Scene, MessagesReachDisabledBehavioursButNotInactiveObjects) {
    World w;
    std::vector<std::string> log;
    GameObject& a = w.scene().instantiate(recorderTemplate(log, "a"));
    auto* r = a.get<Recorder>();
    r->setEnabled(false);
    log.clear();
    w.scene().send(a, "Ping");
    w.scene().send(a, "SetValue", 7);
    w.scene().send(a, "NoSuchMessage");
    EXPECT_EQ(log, (std::vector<std::string>{"a:ping"}));
    EXPECT_EQ(r->value, 7);
    a.setActive(false);
    log.clear();
    w.scene().send(a, "Ping");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(w.scene().findWithTag("Untagged"), nullptr);
}

TEST(Scene, SendToTagSkipsObjectsDestroyedEarlierInTheSameLoop) {
    World w;
    std::vector<std::string> log;
    struct Killer : Behaviour {
        ObjectRef victim;
        const MessageTable* messages() const override {
            static const MessageTable table = MessageTable::of<Killer>({{"Ping", &Killer::Ping}});
            return &table;
        }
        void Ping() { scene().destroy(victim); }
    };
    Template killerT{"killer", [](GameObject& o) {
                         o.setTag("T");
                         o.add<Killer>();
                     }};
    GameObject& killer = w.scene().instantiate(killerT);
    GameObject& victim = w.scene().instantiate(recorderTemplate(log, "victim", "T"));
    GameObject& late = w.scene().instantiate(recorderTemplate(log, "late", "T"));
    killer.get<Killer>()->victim = victim.ref();
    log.clear();
    w.scene().sendToTag("T", "Ping");
    EXPECT_EQ(log, (std::vector<std::string>{"late:ping"}));
    EXPECT_EQ(w.scene().findAllWithTag("T").size(), 3u) << "still found until the frame ends";
    late.setTag("Trash");
    EXPECT_EQ(w.scene().findAllWithTag("T").size(), 2u) << "retagging is immediate";
}

// A handler that switches its own object off ends the message there: the object's later
// behaviours do not hear it. One that does not lets it go on.
TEST(Scene, AHandlerThatEndsItsObjectStopsTheMessageAtIt) {
    enum class Does { Nothing, Deactivates };
    struct Stopper : Behaviour {
        Does does = Does::Nothing;
        const MessageTable* messages() const override {
            static const MessageTable table = MessageTable::of<Stopper>({{"Ping", &Stopper::Ping}});
            return &table;
        }
        void Ping() {
            if (does == Does::Deactivates) gameObject().setActive(false);
        }
    };
    const struct {
        Does does;
        bool laterHears;
    } cases[] = {{Does::Nothing, true}, {Does::Deactivates, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.does));
        World w;
        std::vector<std::string> log;
        GameObject& o = w.scene().instantiate(Template{"o", [&](GameObject& g) {
                                                           g.add<Stopper>().does = c.does;
                                                           auto& r = g.add<Recorder>();
                                                           r.log = &log;
                                                           r.id = "later";
                                                       }});
        log.clear();
        w.scene().send(o, "Ping");
        EXPECT_EQ(std::count(log.begin(), log.end(), "later:ping"), c.laterHears ? 1 : 0);
    }
}

// Names are often looked up from the same place again; a buffer that now holds other text
// must be read for what it holds now.
TEST(InternName, AReusedBufferIsReadForWhatItHoldsNow) {
    char buffer[] = "alpha-name";
    const NameId alpha = internName(std::string_view(buffer, 10));
    std::memcpy(buffer, "omega", 5);
    const NameId omega = internName(std::string_view(buffer, 10));
    EXPECT_NE(omega, alpha);
    EXPECT_EQ(nameOf(omega), "omega-name");
    EXPECT_EQ(internName("alpha-name"), alpha);
    EXPECT_EQ(internName(std::string_view(buffer, 5)), internName(std::string("omega")));
    EXPECT_EQ(nameOf(internName(std::string_view(buffer, 5))), "omega");
}

// A child destroyed before its parent in the same frame is reached twice on the way out (as a
// root of its own and below the parent), yet it ends once and frees its slot once.
TEST(Scene, AChildDestroyedBeforeItsParentEndsOnceAndFreesOneSlot) {
    World w;
    std::vector<std::string> log;
    GameObject& parent = w.scene().instantiate(recorderTemplate(log, "parent"));
    GameObject& child = w.scene().instantiate(recorderTemplate(log, "child"), {}, 0, &parent);
    w.step(1.0f / 60);
    log.clear();
    w.scene().destroy(child);
    w.scene().destroy(parent);
    w.step(1.0f / 60);
    EXPECT_EQ(std::count(log.begin(), log.end(), "child:destroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent:destroy"), 1);
    GameObject& a = w.scene().instantiate(recorderTemplate(log, "a"));
    GameObject& b = w.scene().instantiate(recorderTemplate(log, "b"));
    GameObject& c = w.scene().instantiate(recorderTemplate(log, "c"));
    EXPECT_NE(a.ref().index, b.ref().index);
    EXPECT_NE(b.ref().index, c.ref().index);
    EXPECT_NE(a.ref().index, c.ref().index);
    EXPECT_EQ(w.scene().get(a.ref()), &a);
    EXPECT_EQ(w.scene().get(b.ref()), &b);
}

// However many objects carry the tag (short lists are gathered on the stack, longer ones spill
// over), each active one gets the message once, in creation order, and one destroyed by an
// earlier handler is skipped.
TEST(Scene, SendToTagReachesEveryActiveTaggedObjectInOrderAtAnyCount) {
    struct Killer : Behaviour {
        ObjectRef victim;
        const MessageTable* messages() const override {
            static const MessageTable table = MessageTable::of<Killer>({{"Ping", &Killer::Ping}});
            return &table;
        }
        void Ping() { scene().destroy(victim); }
    };
    for (int n : {1, 31, 32, 33, 80}) {
        SCOPED_TRACE(n);
        World w;
        std::vector<std::string> log;
        Template killerT{"killer", [](GameObject& o) {
                             o.setTag("T");
                             o.add<Killer>();
                         }};
        Killer& killer = *w.scene().instantiate(killerT).get<Killer>();
        std::vector<std::string> expected;
        for (int i = 0; i < n; ++i) {
            const std::string id = "r" + std::to_string(i);
            GameObject& o = w.scene().instantiate(recorderTemplate(log, id, "T"));
            if (i == n / 2 && n > 1)
                o.setActive(false);
            else if (i == n - 1)
                killer.victim = o.ref();  // the last one, destroyed by the first handler
            else
                expected.push_back(id + ":ping");
        }
        log.clear();
        w.scene().sendToTag("T", "Ping");
        EXPECT_EQ(log, expected);
    }
}

TEST(Physics, PointQueryPicksEarliestCreatedAreaOnTheMask) {
    World w;
    auto circleAt = [&](std::string name, Vec3 pos, int layer) -> GameObject& {
        Template t{name, [layer](GameObject& o) {
                       o.setLayer(layer);
                       o.add<TriggerArea>().setCircle(0.55f);
                   }};
        return w.scene().instantiate(t, pos);
    };
    GameObject& first = circleAt("first", {0, 0, 0}, 11);
    circleAt("second", {0.2f, 0, 0}, 11);
    circleAt("other layer", {0, 0, 0}, 9);
    TriggerArea* hit = w.physics().overlapPoint({0.1f, 0}, 1u << 11);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->gameObject(), &first);
    EXPECT_EQ(w.physics().overlapPoint({5, 5}, ~0u), nullptr);
    EXPECT_EQ(w.physics().overlapCircleAll({0, 0}, 0.1f, 1u << 11).size(), 2u);
    std::vector<TriggerArea*> reused{nullptr, nullptr, nullptr};  // what a last query left
    w.physics().overlapCircleAll({0, 0}, 0.1f, 1u << 11, reused);
    ASSERT_EQ(reused.size(), 2u);
    EXPECT_EQ(&reused[0]->gameObject(), &first) << "earliest created first";
    first.get<TriggerArea>()->setEnabled(false);
    EXPECT_EQ(w.physics().overlapPoint({-0.45f, 0}, 1u << 11), nullptr);
    first.get<TriggerArea>()->setEnabled(true);
    first.setPosition({10, 10, 0});  // queries see moves at once
    EXPECT_EQ(&w.physics().overlapPoint({10, 10}, 1u << 11)->gameObject(), &first);
}

TEST(Physics, OverlapBeginsOnceForBothPartiesAndAgainAfterSeparating) {
    World w;
    std::vector<std::string> log;
    auto body = [&](std::string id, Vec3 pos) -> GameObject& {
        return w.scene().instantiate(circleRecorder(log, id), pos);
    };
    GameObject& a = body("a", {0, 0, 0});
    body("b", {1.59f, 0, 0});  // neighbouring cells do not overlap
    w.step(1.0f / 60);
    log.clear();
    a.setPosition({0.6f, 0, 0});
    w.step(1.0f / 60);
    w.step(1.0f / 60);
    std::vector<std::string> enters;
    for (auto& l : log)
        if (l.find("enter") != std::string::npos) enters.push_back(l);
    EXPECT_EQ(enters, (std::vector<std::string>{"a:enter:b", "b:enter:a"}));
    a.setPosition({-5, 0, 0});
    w.step(1.0f / 60);
    log.clear();
    a.setPosition({1.0f, 0, 0});
    w.step(1.0f / 60);
    EXPECT_NE(std::find(log.begin(), log.end(), "a:enter:b"), log.end());
}

// The grid grows as areas turn up further out, with what it holds already kept in place, and
// areas very far off (where a dense grid would grow too large) are still found and still meet.
TEST(Physics, AreasFarApartAreAllFoundWhereverTheyStand) {
    World w;
    std::vector<std::string> log;
    auto body = [&](std::string id, Vec3 pos) -> GameObject& {
        return w.scene().instantiate(circleRecorder(log, id), pos);
    };
    const std::vector<Vec3> places{{0, 0, 0},    {-37, 61, 0},      {250, -180, 0},
                                   {1e5f, 3, 0}, {-2e5f, -7e4f, 0}, {1.5f, -1.5f, 0}};
    std::vector<GameObject*> bodies;
    for (std::size_t i = 0; i < places.size(); ++i)
        bodies.push_back(&body("b" + std::to_string(i), places[i]));
    for (std::size_t i = 0; i < places.size(); ++i) {
        TriggerArea* hit = w.physics().overlapPoint({places[i].x + 0.1f, places[i].y}, ~0u);
        ASSERT_NE(hit, nullptr) << "at " << places[i].x << ", " << places[i].y;
        EXPECT_EQ(&hit->gameObject(), bodies[i]);
        EXPECT_EQ(w.physics().overlapCircleAll({places[i].x, places[i].y}, 0.2f, ~0u).size(), 1u);
    }
    w.step(1.0f / 60);
    log.clear();
    // Moved next to one another, far off and near: both pairs begin to overlap.
    bodies[4]->setPosition({1e5f + 0.6f, 3, 0});
    bodies[2]->setPosition({-37.6f, 61, 0});
    w.step(1.0f / 60);
    auto entered = [&](const char* what) {
        return std::find(log.begin(), log.end(), what) != log.end();
    };
    EXPECT_TRUE(entered("b3:enter:b4"));
    EXPECT_TRUE(entered("b1:enter:b2"));
    EXPECT_EQ(w.physics().overlapPoint({-2e5f, -7e4f}, ~0u), nullptr) << "the old place is empty";
}

// A new layer takes effect where the area stands, without it moving: it is found by a query
// on the new layer only.
TEST(Physics, AnAreaGivenANewLayerIsFoundOnItOnly) {
    World w;
    std::vector<std::string> log;
    GameObject& a = w.scene().instantiate(circleRecorder(log, "a"), {});
    a.setLayer(3);
    w.step(1.0f / 60);
    ASSERT_EQ(w.physics().overlapPoint({0.1f, 0}, 1u << 3), a.triggerAreas().front());
    a.setLayer(6);
    w.step(1.0f / 60);
    EXPECT_EQ(w.physics().overlapPoint({0.1f, 0}, 1u << 6), a.triggerAreas().front());
    EXPECT_EQ(w.physics().overlapPoint({0.1f, 0}, 1u << 3), nullptr);
    EXPECT_EQ(w.physics().overlapCircleAll({0, 0}, 0.1f, 1u << 6).size(), 1u);
    EXPECT_TRUE(w.physics().overlapCircleAll({0, 0}, 0.1f, 1u << 3).empty());
}

// A move reaches every area beneath the moved object, however it came to be there: given to a
// piece after it was made, brought in under another parent, or out of play while it moved.
TEST(Physics, AnAreaBeneathAMovedObjectMovesWithItHoweverItCameThere) {
    World w;
    Scene& sc = w.scene();
    auto plain = [&](const char* name) -> GameObject& {
        return sc.instantiate(Template{name, nullptr}, {});
    };
    auto areaAt = [&](Vec2 p) -> GameObject* {
        TriggerArea* a = w.physics().overlapPoint(p, ~0u);
        return a ? &a->gameObject() : nullptr;
    };
    // top > middle > late: the area is added to the grandchild once all three are running.
    GameObject& top = plain("top");
    GameObject& middle = plain("middle");
    middle.setParent(&top);
    GameObject& late = plain("late");
    late.setParent(&middle);
    w.step(1.0f / 60);
    late.add<TriggerArea>().setCircle(0.5f);
    w.step(1.0f / 60);
    // A group with an area of its own comes in under a plain parent.
    GameObject& carrier = plain("carrier");
    GameObject& group = plain("group");
    GameObject& held = plain("held");
    held.add<TriggerArea>().setCircle(0.5f);
    held.setParent(&group);
    group.setParent(&carrier);
    // A probe out of play goes along and is switched on only after the move.
    GameObject& probe = plain("probe");
    probe.add<TriggerArea>().setCircle(0.5f);
    probe.setPosition({0, 10, 0});
    probe.setActive(false);
    probe.setParent(&carrier);
    w.step(1.0f / 60);
    ASSERT_EQ(areaAt({0, 0}), &late);

    top.setPosition({20, 0, 0});
    carrier.setPosition({-20, 0, 0});
    w.step(1.0f / 60);
    probe.setActive(true);
    w.step(1.0f / 60);
    EXPECT_EQ(areaAt({20, 0}), &late);
    EXPECT_EQ(areaAt({-20, 0}), &held);
    EXPECT_EQ(areaAt({-20, 10}), &probe);
    EXPECT_EQ(areaAt({0, 10}), nullptr) << "the probe is not where it was switched off";
}

// An object's inverse turn is taken from its turn's own cosine and sine, which holds only while
// the maths library's cosine is exactly even and its sine exactly odd, to the last bit: every
// hundredth of a degree over ten turns either way, and far out.
TEST(GameObject, TheInverseTurnIsExactlyTheTurnOfTheOppositeAngle) {
    int differ = 0;
    auto check = [&differ](float degrees) {
        const float r = radians(degrees), ir = radians(-degrees);
        const float c = std::cos(r), s = std::sin(r);
        if (std::memcmp(&c, std::array{std::cos(ir)}.data(), sizeof c) != 0 ||
            std::memcmp(std::array{-s}.data(), std::array{std::sin(ir)}.data(), sizeof s) != 0)
            ++differ;
    };
    for (int i = -360000; i <= 360000; ++i) check(static_cast<float>(i) * 0.01f);
    for (float far : {1e5f, 3.3e6f, 1e9f, 1e30f}) check(far);
    EXPECT_EQ(differ, 0);
}

TEST(Animator, TransitionsOnParametersAndFiresEventsAsTheClockPasses) {
    World w;
    std::vector<std::string> log;
    auto ctl = std::make_shared<AnimController>();
    ctl->states.push_back({"Idle", 0, false, {{0, {}, 1, 0}}, {}});
    ctl->states.push_back(
        {"Run", 0.5f, false, {{0, {0, 0}, 1, 1}, {0.5f, {0, 2}, 2, 1}}, {{0.25f, "Ping"}}});
    ctl->transitions.push_back({0, 1, "Go", 1});
    ctl->transitions.push_back({1, 0, "Go", 0});
    Template t{"anim", [&](GameObject& o) {
                   auto& r = o.add<Recorder>();
                   r.log = &log;
                   r.id = "o";
                   o.add<SpriteRenderer>();
                   o.add<Animator>().controller = ctl;
               }};
    GameObject& o = w.scene().instantiate(t, {1, 1, 0});
    auto* anim = o.get<Animator>();
    w.step(0.1f);
    EXPECT_EQ(o.get<SpriteRenderer>()->opacity, 0.0f);
    anim->setBool("Go", true);
    log.clear();
    for (int i = 0; i < 10; ++i) w.step(0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "o:ping"), 1) << "an event fires once per pass";
    EXPECT_EQ(anim->currentState(), 1);
    EXPECT_NEAR(o.localPosition().y, 3.0f, 1e-4f)
        << "the pose holds at the end of a one-shot state";
    EXPECT_NEAR(o.localScale().x, 2.0f, 1e-4f);
    anim->setBool("Go", false);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 0);
    EXPECT_EQ(o.get<SpriteRenderer>()->opacity, 0.0f);
}

// Transitions are looked up again only when a parameter or the state changes: a state entered
// by one transition takes the next one that already holds on the following frame, with no
// parameter set in between, and a parameter set to the value it already has is still looked at.
// Skipped idle frames stop short of an animation's next event, which then fires on the very
// next frame as it would have; a state without events waits as long as it is asked to.
TEST(Animator, SkippedFramesStopShortOfItsNextEvent) {
    auto loop = [](bool withEvent) {
        auto ctl = std::make_shared<AnimController>();
        ctl->states.push_back({"Loop", 0.5f, true, {{0, {}, 1, 1}, {0.5f, {}, 1, 0}}, {}});
        if (withEvent) ctl->states.back().events.push_back({0.25f, "Ping"});
        return ctl;
    };
    auto animated = [](World& w, std::shared_ptr<AnimController> ctl) {
        w.scene().instantiate(Template{"a", [ctl](GameObject& o) {
                                           o.add<SpriteRenderer>();
                                           o.add<Animator>().controller = ctl;
                                       }});
        w.step(0.1f);
    };
    World w;
    int pings = 0;
    w.scene().addTap([&pings](const SentMessage& m) { pings += m.message == "Ping"; });
    animated(w, loop(true));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int before = pings;
        EXPECT_LT(w.fastForward(0.1f, 100), 5) << "an event comes every fifth frame";
        EXPECT_EQ(pings, before) << "no event is passed over";
        w.step(0.1f);
        EXPECT_EQ(pings, before + 1);
    }
    World quiet;
    animated(quiet, loop(false));
    EXPECT_EQ(quiet.fastForward(0.1f, 100), 100);
    // A pose that carries a trigger area along is never skipped, however deep beneath it the
    // area lies: what the area touches may change on any frame.
    World carrying;
    auto ctl = loop(false);
    carrying.scene().instantiate(
        Template{"a", [ctl](GameObject& o) {
                     o.add<Animator>().controller = ctl;
                     o.scene().createChild(o, "drawn").add<SpriteRenderer>();
                     GameObject& mid = o.scene().createChild(o, "mid");
                     o.scene().createChild(mid, "probe").add<TriggerArea>();
                 }});
    carrying.step(0.1f);
    EXPECT_EQ(carrying.fastForward(0.1f, 100), 0);
}

TEST(Animator, AStateEnteredByATransitionTakesTheNextOneThatHoldsOnTheNextFrame) {
    World w;
    auto ctl = std::make_shared<AnimController>();
    ctl->states.push_back({"Idle", 0, false, {{0, {}, 1, 1}}, {}});
    ctl->states.push_back({"Run", 1, false, {{0, {}, 1, 1}}, {}});
    ctl->states.push_back({"Done", 1, false, {{0, {}, 1, 1}}, {}});
    ctl->transitions.push_back({0, 1, "Go", 1});
    ctl->transitions.push_back({1, 2, "Fast", 1});
    ctl->transitions.push_back({-1, 0, "Back", 1});
    GameObject& o = w.scene().instantiate(
        Template{"anim", [&](GameObject& g) { g.add<Animator>().controller = ctl; }});
    auto* anim = o.get<Animator>();
    anim->setBool("Fast", true);
    anim->setBool("Go", true);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 1);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 2);
    for (int i = 0; i < 3; ++i) w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 2);
    anim->setBool("Back", true);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 0);
    // Back at the still pose, where Go still holds: it waits for a parameter to be set, even to
    // the value it has.
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 0);
    anim->setBool("Go", true);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), 1);
}

// A state played to its end holds its last pose: moved away from it, the object is put back;
// whatever drawn part is put beneath it, then or later, takes the pose's fade; a parameter still
// takes it on. (The animator does nothing in the frames between: it sleeps until one of those.)
TEST(Animator, AStatePlayedToItsEndKeepsHoldingItsPose) {
    World w;
    auto ctl = std::make_shared<AnimController>();
    ctl->states.push_back({"Slide", 0.2f, false, {{0, {}, 1, 1}, {0.2f, {0, 2}, 1.5f, 0.4f}}, {}});
    ctl->states.push_back({"Rest", 0, false, {{0, {}, 1, 1}}, {}});
    ctl->transitions.push_back({0, 1, "Back", 1});
    GameObject& o = w.scene().instantiate(Template{"anim",
                                                   [&](GameObject& g) {
                                                       g.add<SpriteRenderer>();
                                                       g.add<Animator>().controller = ctl;
                                                   }},
                                          {1, 1, 0});
    for (int i = 0; i < 10; ++i) w.step(0.05f);
    auto* anim = o.get<Animator>();
    ASSERT_EQ(anim->currentState(), 0);
    auto expectEndPose = [&](const char* after) {
        EXPECT_NEAR(o.localPosition().y, 3.0f, 1e-5f) << after;
        EXPECT_NEAR(o.localScale().x, 1.5f, 1e-5f) << after;
        EXPECT_NEAR(o.get<SpriteRenderer>()->opacity, 0.4f, 1e-5f) << after;
    };
    expectEndPose("played to its end");
    o.setLocalPosition({5, 5, 0});
    o.setLocalScale({1, 1, 1});
    w.step(0.05f);
    expectEndPose("moved and scaled");
    GameObject& child = w.scene().createChild(o, "drawn later");
    auto& sprite = child.add<SpriteRenderer>();
    w.step(0.05f);
    EXPECT_NEAR(sprite.opacity, 0.4f, 1e-5f) << "a child made beneath it";
    auto& second = child.add<SpriteRenderer>();
    w.step(0.05f);
    EXPECT_NEAR(second.opacity, 0.4f, 1e-5f) << "a part added to a child";
    GameObject& loose =
        w.scene().instantiate(Template{"loose", [](GameObject& g) { g.add<SpriteRenderer>(); }});
    w.step(0.05f);
    loose.setParent(&child);
    w.step(0.05f);
    EXPECT_NEAR(loose.get<SpriteRenderer>()->opacity, 0.4f, 1e-5f) << "a part moved beneath it";
    anim->setBool("Back", true);
    w.step(0.05f);
    EXPECT_EQ(anim->currentState(), 1);
    EXPECT_NEAR(sprite.opacity, 1.0f, 1e-5f);
}

// What a piece does as it goes may put something under it (a last flash, a leftover): that
// goes with it, in the same removal, and nothing is left holding the freed piece.
// Where visuals may lag (a headless run skipping idle frames), a pulsing pose that only the
// picture could see is left behind and caught up later, and every way of looking sees what
// stepping it every frame gives: a part taken from beneath it, a new time scale, a parameter
// that changes its state, a watcher put beneath it, the end of the lag.
TEST(Animator, APoseLeftBehindCatchesUpToWhatEveryFrameWouldHaveShown) {
    // Counts the times it is woken by its object moving.
    struct Watcher : Behaviour {
        int woken = 0;
        void watch() { wakeOnChanges(); }
        void update() override {
            ++woken;
            sleepUpdates();
        }
    };
    auto ctl = std::make_shared<AnimController>();
    ctl->states.push_back({"Pulse",
                           0.6f,
                           true,
                           {{0, {}, 1, 1}, {0.3f, {0, 0.5f}, 1.2f, 0.4f}, {0.6f, {}, 1, 1}},
                           {}});
    ctl->states.push_back({"Off", 0, false, {{0, {}, 1, 0}}, {}});
    ctl->transitions.push_back({0, 1, "Off", 1});
    ctl->transitions.push_back({1, 0, "Off", 0});
    struct Twin {
        World w;
        GameObject* pulsing = nullptr;
        GameObject* part = nullptr;
        Animator* anim = nullptr;
        Watcher* watcher = nullptr;
        explicit Twin(std::shared_ptr<AnimController> c, bool lag) {
            pulsing = &w.scene().instantiate(
                Template{"pulsing", [c](GameObject& o) {
                             o.add<SpriteRenderer>();
                             o.add<Animator>().controller = c;
                             o.scene().createChild(o, "watched").add<Watcher>();
                         }});
            watcher = pulsing->child("watched")->get<Watcher>();
            part = &w.scene().instantiate(
                Template{"part", [](GameObject& o) { o.add<SpriteRenderer>(); }});
            part->setParent(pulsing);
            anim = pulsing->get<Animator>();
            w.scene().setVisualsMayLag(lag);
        }
        void step(int frames, float dt) {
            for (int i = 0; i < frames; ++i) w.step(dt);
        }
        float fade(GameObject* o) const { return o->get<SpriteRenderer>()->opacity; }
    };
    Twin every(ctl, false), lagging(ctl, true);
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(every.anim->stateTime(), lagging.anim->stateTime());
        EXPECT_EQ(every.anim->currentState(), lagging.anim->currentState());
        EXPECT_EQ(every.pulsing->localPosition(), lagging.pulsing->localPosition());
        EXPECT_EQ(every.pulsing->localScale(), lagging.pulsing->localScale());
        EXPECT_EQ(every.fade(every.pulsing), lagging.fade(lagging.pulsing));
        EXPECT_EQ(every.fade(every.part), lagging.fade(lagging.part));
    };
    for (Twin* t : {&every, &lagging}) t->step(5, 0.1f);
    ASSERT_NE(every.anim->stateTime(), lagging.anim->stateTime()) << "the pose is left behind";
    // A part taken away keeps the fade it had when it left.
    for (Twin* t : {&every, &lagging}) {
        t->step(3, 0.05f);
        t->part->setParent(nullptr);
    }
    EXPECT_EQ(every.fade(every.part), lagging.fade(lagging.part));
    for (Twin* t : {&every, &lagging}) t->step(4, 0.1f);
    lagging.w.scene().catchUpVisuals();
    same("caught up");
    for (Twin* t : {&every, &lagging}) {
        t->step(2, 0.1f);
        t->anim->setBool("Off", true);
        t->step(2, 0.1f);
    }
    same("switched off");
    for (Twin* t : {&every, &lagging}) {
        t->anim->setBool("Off", false);
        t->step(5, 0.1f);
    }
    ASSERT_NE(every.anim->stateTime(), lagging.anim->stateTime()) << "left behind again";
    RecordingCanvas canvas;
    paintScene(lagging.w.scene(), lagging.w.camera(), canvas, Color{});
    same("painted");
    for (Twin* t : {&every, &lagging}) {
        t->step(3, 0.1f);
        t->pulsing->setActive(false);
    }
    same("its object switched off");
    for (Twin* t : {&every, &lagging}) {
        t->pulsing->setActive(true);
        t->step(4, 0.1f);
    }
    ASSERT_NE(every.anim->stateTime(), lagging.anim->stateTime()) << "and again";
    // From now on something beneath it hears every move of the pose: the lag ends there.
    for (Twin* t : {&every, &lagging}) {
        t->watcher->watch();
        t->step(3, 0.1f);
    }
    same("watched");
    EXPECT_EQ(every.watcher->woken, lagging.watcher->woken);
    for (Twin* t : {&every, &lagging}) t->step(3, 0.1f);
    lagging.w.scene().setVisualsMayLag(false);
    same("lag ended");
}

TEST(Scene, AChildMadeWhileItsParentIsBeingRemovedGoesWithIt) {
    struct Leaver : Behaviour {
        bool inDestroy = false;
        ObjectRef* made = nullptr;
        void onDisable() override {
            if (made && !inDestroy) *made = scene().createChild(gameObject(), "left").ref();
        }
        void onDestroy() override {
            if (made && inDestroy)
                *made = scene()
                            .instantiate(Template{"left", [](GameObject& o) { o.add<Leaver>(); }},
                                         {}, 0, &gameObject())
                            .ref();
        }
    };
    for (const bool inDestroy : {false, true}) {
        World w;
        const std::size_t before = w.scene().objectCount();
        ObjectRef made;
        GameObject& piece = w.scene().instantiate(Template{"piece", [&](GameObject& o) {
                                                               auto& l = o.add<Leaver>();
                                                               l.inDestroy = inDestroy;
                                                               l.made = &made;
                                                           }});
        w.step(1.0f / 60);
        w.scene().destroy(piece);
        w.step(1.0f / 60);
        EXPECT_FALSE(made.isNull()) << inDestroy;
        EXPECT_EQ(w.scene().get(made), nullptr) << inDestroy;
        EXPECT_EQ(w.scene().objectCount(), before) << inDestroy;
        w.step(1.0f / 60);  // a freed object still listed would be visited here
    }
    // Made outside a template, so due to begin its lifecycle with the next frame, and removed
    // before that: nothing may still wait to begin it.
    World w;
    GameObject& root = w.scene().instantiate(Template{"root", {}});
    const std::size_t before = w.scene().objectCount();
    w.scene().destroy(w.scene().createChild(root, "short-lived"));
    w.step(1.0f / 60);
    w.step(1.0f / 60);
    EXPECT_EQ(w.scene().objectCount(), before);
}

TEST(Scene, AChildPutUnderAnObjectAlreadyMarkedForRemovalGoesWithIt) {
    World w;
    std::vector<std::string> log;
    GameObject& parent = w.scene().instantiate(recorderTemplate(log, "parent"));
    w.step(1.0f / 60);
    const std::size_t before = w.scene().objectCount();
    w.scene().destroy(parent);
    GameObject& late = w.scene().instantiate(recorderTemplate(log, "late"), {}, 0, &parent);
    const ObjectRef lateRef = late.ref();
    log.clear();
    w.step(1.0f / 60);
    EXPECT_EQ(w.scene().get(lateRef), nullptr);
    EXPECT_EQ(w.scene().objectCount(), before - 1) << "no list may keep the freed child";
    w.step(1.0f / 60);  // a stale entry would be visited here
    EXPECT_EQ(std::count(log.begin(), log.end(), "late:update"), 1)
        << "updated in its one frame only";
}

// A frame's removals take their objects out of every tag's list at once, whatever mix of tags
// and roots goes: what stays is found as before, earliest created first; and an object made in
// an update and removed in the same frame never starts.
TEST(Scene, RemovalsLeaveEachTagsOtherObjectsInCreationOrder) {
    struct Maker : Behaviour {
        const Template* made = nullptr;
        void update() override {
            if (!made) return;
            scene().destroy(scene().instantiate(*made));
            made = nullptr;
        }
    };
    World w;
    std::vector<std::string> log;
    Scene& sc = w.scene();
    auto names = [&sc](const char* tag) {
        std::vector<std::string> out;
        for (GameObject* o : sc.findAllWithTag(std::string_view(tag))) out.push_back(o->name());
        return out;
    };
    Template board{"board", [](GameObject& root) {
                       for (int i = 0; i < 4; ++i) {
                           GameObject& c = root.scene().createChild(root, "b" + std::to_string(i));
                           c.setTag(i % 2 ? "Odd" : "Even");
                       }
                   }};
    const Template late = recorderTemplate(log, "late", "Odd");
    GameObject& first = sc.instantiate(board);
    sc.instantiate(recorderTemplate(log, "loose", "Odd"));
    GameObject& second = sc.instantiate(board);
    sc.instantiate(recorderTemplate(log, "last", "Even"));
    Maker& maker =
        *sc.instantiate(Template{"maker", [](GameObject& o) { o.add<Maker>(); }}).get<Maker>();
    w.step(1.0f / 60);
    log.clear();
    maker.made = &late;
    sc.destroy(first);
    sc.destroy(*second.children()[1]);
    w.step(1.0f / 60);
    w.step(1.0f / 60);
    EXPECT_EQ(names("Odd"), (std::vector<std::string>{"loose", "b3"}));
    EXPECT_EQ(names("Even"), (std::vector<std::string>{"b0", "b2", "last"}));
    EXPECT_EQ(second.children().size(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"loose:update", "last:update", "late:awake",
                                             "late:enable", "late:disable", "late:destroy",
                                             "loose:update", "last:update"}))
        << "the late one ends in the frame it was made";
}

// A drawn piece's layer reads back as it was given; a name outside the known layers draws with
// "Default" but still reads back as itself.
TEST(DrawLayer, ReadsBackAsGivenAndSortsByItsPlace) {
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Background", 0}, {"Default", 1},  {"Board", 2},   {"ModuleLayer", 3},
                 {"TopLayer", 4},   {"UI", 5},       {"Nowhere", 1}, {"", 1},
                 {"ui", 1},         {"TopLayer2", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteRenderer sr;
        EXPECT_EQ(sr.layer.name(), "Default");
        sr.layer = c.name;
        EXPECT_EQ(sr.layer.name(), c.name);
        EXPECT_EQ(sr.layer.index(), c.index);
        EXPECT_TRUE(sr.layer == c.name);
        // Set again from a known one, nothing of the earlier name stays.
        sr.layer = std::string("Board");
        EXPECT_EQ(sr.layer.name(), "Board");
        EXPECT_EQ(sr.layer.index(), 2);
        const DrawLayer copied = DrawLayer(std::string(c.name));
        EXPECT_EQ(copied.name(), c.name);
        EXPECT_EQ(copied.index(), c.index);
    }
}
