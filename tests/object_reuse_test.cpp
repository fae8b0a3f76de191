// The scene keeps a removed object's storage, lists and component memory for the next object it
// makes. Nothing of the old object may show through: the new one is what its template builds,
// old handles stay null, and physics treats its areas as new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component_ref.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

using namespace hm;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kLayer = 11;

// Turns lifecycle and trigger calls into "id:what" strings, so a test can compare a whole run with
// one expected list. Disabling and destruction add no entry.
struct Probe : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string id;
    int value = 0;
    // Counted per instance: a reused component that kept its old count would show 2 after the
    // second build instead of 1.
    int awakes = 0;
    void awake() override {
        ++awakes;
        rec("awake");
    }
    void onEnable() override { rec("enable"); }
    void onTriggerEnter(GameObject& other) override { rec("enter:" + other.name()); }
    void rec(const std::string& what) {
        if (log) log->push_back(id + ":" + what);
    }
};

// The template keeps a reference to log and each probe a pointer to it, so the vector has to
// outlive the building and the calls made on the probes.
Template piece(std::vector<std::string>& log) {
    return Template{"piece", [&log](GameObject& o) {
                        o.setTag("Unit");
                        o.setLayer(kLayer);
                        o.add<TriggerArea>().setCircle(0.55f);
                        auto& p = o.add<Probe>();
                        p.log = &log;
                        p.id = "piece";
                        GameObject& m = o.scene().createChild(o, "marker");
                        m.setTag("Marker");
                        m.setActive(false);
                    }};
}

}  // namespace

TEST(ObjectReuse, ANewObjectInARemovedOnesStorageIsExactlyWhatItsTemplateBuilds) {
    if (!kReuseRemovedMemory) GTEST_SKIP() << "the sanitizer build gives removed memory back";
    World w;
    std::vector<std::string> log;
    const Template t = piece(log);
    GameObject& a = w.scene().instantiate(t, {0, 0, 0});
    w.step(kFrame);
    // Everything a run may change about a piece, changed.
    a.setName("renamed");
    a.setTag("Other");
    a.setLayer(3);
    a.setLocalScale({2, 2, 1});
    a.setRotation(30);
    // The template leaves value alone, so the 0 expected later has to come from a fresh component,
    // not from the builder overwriting this 7.
    a.get<Probe>()->value = 7;
    a.child("marker")->setActive(true);
    a.add<SpriteRenderer>();
    w.scene().createChild(a, "extra");
    // The handles and the raw address are taken while the object is alive; afterwards the address
    // is only compared, never followed.
    const ObjectRef oldRef = a.ref();
    const ComponentRef<Probe> oldProbe(a.get<Probe>());
    const void* oldStorage = &a;
    w.scene().destroy(a);
    // This frame lets the removal take effect before the next instantiate. The log is cleared
    // after it, so the later comparison holds only the new object's entries.
    w.step(kFrame);
    log.clear();

    // Five units away is far beyond the 0.55 radius, so a query at the old spot and one at the new
    // spot cannot hit the same area.
    GameObject& b = w.scene().instantiate(t, {5, 0, 0});
    ASSERT_EQ(static_cast<const void*>(&b), oldStorage) << "the fixture must reuse the storage";
    EXPECT_EQ(b.name(), "piece");
    EXPECT_EQ(b.tag(), "Unit");
    EXPECT_EQ(b.layer(), kLayer);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_EQ(b.localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(b.rotation(), 0.0f);
    EXPECT_EQ(b.position(), (Vec3{5, 0, 0}));
    // TriggerArea and Probe; a SpriteRenderer left over from the old object would make it three.
    ASSERT_EQ(b.components().size(), 2u);
    EXPECT_EQ(b.get<SpriteRenderer>(), nullptr);
    ASSERT_EQ(b.behaviours().size(), 1u);
    ASSERT_EQ(b.triggerAreas().size(), 1u);
    const Probe* p = b.get<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 0);
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"piece:awake", "piece:enable"}));
    ASSERT_EQ(b.children().size(), 1u);
    const GameObject* m = b.children().front();
    EXPECT_EQ(m->name(), "marker");
    EXPECT_EQ(m->tag(), "Marker");
    EXPECT_FALSE(m->activeSelf());
    EXPECT_EQ(m->parent(), &b);

    // Old and new object share one address, so a handle must tell them apart by more than where
    // they are stored.
    EXPECT_EQ(w.scene().get(oldRef), nullptr);
    EXPECT_NE(b.ref(), oldRef);
    EXPECT_EQ(oldProbe.get(), nullptr);
    EXPECT_EQ(w.scene().findWithTag("Other"), nullptr);
    EXPECT_EQ(w.scene().findWithTag("Unit"), &b);
    EXPECT_EQ(w.physics().overlapPoint({0, 0}, 1u << kLayer), nullptr);
    const TriggerArea* hit = w.physics().overlapPoint({5, 0}, 1u << kLayer);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->gameObject(), &b);
}

// A block taken in while it touches something leaves a contact list behind; the block made in
// its place at the same spot touches that thing anew.
TEST(ObjectReuse, AnAreaInReusedStorageEntersWhatItTouchesAnew) {
    World w;
    std::vector<std::string> log;
    const Template t = piece(log);
    Template wall{"wall", [](GameObject& o) {
                      o.setLayer(kLayer);
                      o.add<TriggerArea>().setCircle(0.55f);
                  }};
    // The centres will be 0.5 apart and the radii add up to 1.1, so wall and piece overlap. The
    // wall has no Probe, hence only the piece's side of the contact is logged.
    w.scene().instantiate(wall, {0, 0, 0});
    GameObject& a = w.scene().instantiate(t, {0.5f, 0, 0});
    w.step(kFrame);
    ASSERT_EQ(log, (std::vector<std::string>{"piece:awake", "piece:enable", "piece:enter:wall"}));
    w.scene().destroy(a);
    w.step(kFrame);
    log.clear();
    w.scene().instantiate(t, {0.5f, 0, 0});
    w.step(kFrame);
    // The second frame must add nothing: a contact still remembered would lose the enter, one
    // forgotten each frame would log it twice.
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"piece:awake", "piece:enable", "piece:enter:wall"}));
}

// An awake that instantiates again: the outer build's remaining objects still begin their
// lifecycle, after the inner hierarchy's, and each exactly once.
TEST(ObjectReuse, AnInstantiateFromAwakeLeavesTheOuterBuildsObjectsToStart) {
    World w;
    std::vector<std::string> log;
    struct Spawner : Probe {
        const Template* inner = nullptr;
        void awake() override {
            Probe::awake();
            scene().instantiate(*inner);
        }
    };
    auto probe = [&log](GameObject& o, std::string id) {
        auto& p = o.add<Probe>();
        p.log = &log;
        p.id = std::move(id);
    };
    const Template inner{"inner", [&](GameObject& o) {
                             probe(o, "inner");
                             probe(o.scene().createChild(o, "innerChild"), "innerChild");
                         }};
    const Template outer{"outer", [&](GameObject& o) {
                             auto& s = o.add<Spawner>();
                             s.log = &log;
                             s.id = "outer";
                             s.inner = &inner;
                             // The builder creates a and b before the outer awake runs, so both
                             // are still waiting when that awake starts the nested build.
                             probe(o.scene().createChild(o, "a"), "a");
                             probe(o.scene().createChild(o, "b"), "b");
                         }};
    for (int round = 0; round < 2; ++round) {  // the second round runs in reused storage
        log.clear();
        GameObject& o = w.scene().instantiate(outer);
        // No step comes first: awake and enable run inside instantiate. The inner four entries sit
        // between outer:awake and outer:enable because Spawner::awake returns only after its
        // nested call.
        EXPECT_EQ(log,
                  (std::vector<std::string>{"outer:awake", "inner:awake", "inner:enable",
                                            "innerChild:awake", "innerChild:enable", "outer:enable",
                                            "a:awake", "a:enable", "b:awake", "b:enable"}))
            << "round " << round;
        w.scene().destroy(o);
        // The inner object was instantiated on its own, not as a child of the outer one, so it
        // needs its own removal before the next round.
        w.scene().destroy(*w.scene().find("inner"));
        w.step(kFrame);
    }
}
