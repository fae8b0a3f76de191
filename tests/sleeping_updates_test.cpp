#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

using namespace hm;

namespace {

// Sleeps after every update; wakes when told, or (watching) when its object changes.
struct Sleeper : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string id;
    bool watch = false;
    void awake() override {
        if (watch) wakeOnChanges();
    }
    void update() override {
        log->push_back(id);
        sleepUpdates();
    }
    void wake() { wakeUpdates(); }
};

// Wakes another sleeper from its own update, in the frame given.
struct Waker : Behaviour {
    std::vector<std::string>* log = nullptr;
    Sleeper* target = nullptr;
    long long atFrame = -1;
    void update() override {
        log->push_back("waker");
        if (world().frameCount() == atFrame) target->wake();
    }
};

struct Rig {
    World w;
    std::vector<std::string> log;
    std::vector<Sleeper*> sleepers;
    Waker* waker = nullptr;

    // Objects in creation order: a sleeper, the waker, a second sleeper, a third.
    Rig(bool watch = false) {
        w.scene().instantiate(Template{"root", [&](GameObject& root) {
                                           auto sleeper = [&](GameObject& o, const char* id) {
                                               auto& s = o.add<Sleeper>();
                                               s.log = &log;
                                               s.id = id;
                                               s.watch = watch;
                                               sleepers.push_back(&s);
                                           };
                                           sleeper(root.scene().createChild(root, "s1"), "s1");
                                           waker =
                                               &root.scene().createChild(root, "w").add<Waker>();
                                           waker->log = &log;
                                           sleeper(root.scene().createChild(root, "s2"), "s2");
                                           sleeper(root.scene().createChild(root, "s3"), "s3");
                                       }});
    }
    std::vector<std::string> frame() {
        log.clear();
        w.step(1.0f / 60);
        return log;
    }
};

using Log = std::vector<std::string>;

}  // namespace

// A sleeper leaving the list as it runs does not make the walk miss the entry after it, and a
// sleeper woken in the middle of a frame gets that frame's update exactly when its turn is still
// to come: as if it had stayed in the list doing nothing.
TEST(SleepingUpdates, AWakeInTheMiddleOfAFrameKeepsTheUpdateOrder) {
    Rig rig;
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker", "s2", "s3"}));
    EXPECT_EQ(rig.frame(), (Log{"waker"}));
    // Woken after its turn (s1 comes before the waker): next frame, not this one.
    rig.waker->target = rig.sleepers[0];
    rig.waker->atFrame = rig.w.frameCount() + 1;
    EXPECT_EQ(rig.frame(), (Log{"waker"}));
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker"}));
    // Woken before its turn: this frame, and the entry after it still runs in order.
    rig.waker->target = rig.sleepers[1];
    rig.waker->atFrame = rig.w.frameCount() + 1;
    EXPECT_EQ(rig.frame(), (Log{"waker", "s2"}));
    EXPECT_EQ(rig.frame(), (Log{"waker"}));
    // Woken between frames: the next frame, in its place.
    rig.sleepers[2]->wake();
    rig.sleepers[0]->wake();
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker", "s3"}));
}

// What a watching behaviour reads: its object's (and its parents') place, its tag, the view's
// size. Any of them changing wakes it; nothing else does.
TEST(SleepingUpdates, AWatcherWakesWhenItsObjectMovesOrIsRetaggedOrTheViewChanges) {
    Rig rig(true);
    GameObject& s2 = rig.sleepers[1]->gameObject();
    rig.frame();
    EXPECT_EQ(rig.frame(), (Log{"waker"}));
    s2.parent()->setLocalPosition({1, 0, 0});  // the root moves every child
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker", "s2", "s3"}));
    s2.setLocalScale({2, 2, 1});
    EXPECT_EQ(rig.frame(), (Log{"waker", "s2"}));
    s2.setTag("Marked");
    EXPECT_EQ(rig.frame(), (Log{"waker", "s2"}));
    rig.w.camera().screenWidth += 10;
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker", "s2", "s3"}));
    rig.w.camera().halfHeight += 1;
    EXPECT_EQ(rig.frame(), (Log{"s1", "waker", "s2", "s3"}));
    EXPECT_EQ(rig.frame(), (Log{"waker"}));
    // Moved in the middle of a frame, by what updates before it: seen in that frame.
    rig.waker->atFrame = -1;
    struct Mover : Behaviour {
        GameObject* what = nullptr;
        void update() override {
            if (what) what->setLocalPosition(what->localPosition() + Vec3{1, 0, 0});
            what = nullptr;
        }
    };
    auto& mover = rig.waker->gameObject().add<Mover>();
    rig.frame();  // the mover's first frame starts it
    mover.what = &s2;
    EXPECT_EQ(rig.frame(), (Log{"waker", "s2"}));
}

// A sleeper whose object goes is forgotten with it: a later view change reaches only the live.
TEST(SleepingUpdates, ARemovedWatcherIsForgotten) {
    Rig rig(true);
    rig.frame();
    rig.w.scene().destroy(rig.sleepers[0]->gameObject());
    rig.frame();
    rig.w.camera().screenHeight += 10;
    EXPECT_EQ(rig.frame(), (Log{"waker", "s2", "s3"}));
}

namespace {

// Logs every update; never sleeps.
struct Ticker : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void update() override { log->push_back(id); }
};

// Runs what it is given from its own update, once.
struct Doer : Behaviour {
    std::function<void()> next;
    void update() override {
        if (next) std::exchange(next, nullptr)();
    }
};

}  // namespace

// Only what can run is on the update list: a behaviour switched off (its object, a parent, or
// itself) leaves it and one switched on joins it in its place, also in the middle of a frame,
// where it gets that frame's update exactly when its turn is still to come.
TEST(SleepingUpdates, SwitchedOffAndOnInTheMiddleOfAFrameKeepsTheUpdateOrder) {
    World w;
    std::vector<std::string> log;
    std::vector<Ticker*> t;
    Doer* doer = nullptr;
    w.scene().instantiate(Template{"root", [&](GameObject& root) {
                                       auto ticker = [&](const char* id) {
                                           auto& k =
                                               root.scene().createChild(root, id).add<Ticker>();
                                           k.log = &log;
                                           k.id = id;
                                           t.push_back(&k);
                                       };
                                       ticker("t1");
                                       doer = &root.scene().createChild(root, "d").add<Doer>();
                                       ticker("t2");
                                       ticker("t3");
                                   }});
    auto frame = [&] {
        log.clear();
        w.step(1.0f / 60);
        return log;
    };
    EXPECT_EQ(frame(), (Log{"t1", "t2", "t3"}));
    GameObject& o1 = t[0]->gameObject();
    GameObject& o2 = t[1]->gameObject();
    // Off after its turn, on again before the end of the frame: it has had this frame's update.
    doer->next = [&] {
        o1.setActive(false);
        o1.setActive(true);
    };
    EXPECT_EQ(frame(), (Log{"t1", "t2", "t3"}));
    // Off before its turn: no update; on again before its turn: its update, in order.
    doer->next = [&] { o2.setActive(false); };
    EXPECT_EQ(frame(), (Log{"t1", "t3"}));
    doer->next = [&] { o2.setActive(true); };
    EXPECT_EQ(frame(), (Log{"t1", "t2", "t3"}));
    doer->next = [&] {
        t[2]->setEnabled(false);
        t[0]->setEnabled(false);
    };
    EXPECT_EQ(frame(), (Log{"t1", "t2"}));
    EXPECT_EQ(frame(), (Log{"t2"}));
    // Switched on while its parent is off, it still waits for the parent.
    o1.parent()->setActive(false);
    t[2]->setEnabled(true);
    t[0]->setEnabled(true);
    EXPECT_EQ(frame(), Log{});
    o1.parent()->setActive(true);
    EXPECT_EQ(frame(), (Log{"t1", "t2", "t3"}));
    // Turned on again by what updates before it, after its turn had passed unvisited.
    doer->next = [&] { t[0]->setEnabled(false); };
    frame();
    doer->next = [&] { t[0]->setEnabled(true); };
    EXPECT_EQ(frame(), (Log{"t2", "t3"}));
    EXPECT_EQ(frame(), (Log{"t1", "t2", "t3"}));
}
