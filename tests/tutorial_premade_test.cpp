#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/cell_state.hpp"
#include "modules/flag.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "persistence/solution_string.hpp"
#include "platform/game_config.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/message_tap.hpp"
#include "presentation/screen_fit.hpp"
#include "test_support.hpp"
#include "tools/replay.hpp"
#include "tutorials/tutorial.hpp"
#include "tutorials/tutorial10.hpp"

using namespace hm;
using namespace hm::test;

// The three scripts that teach on a stored machine (levels 14, 20 and 47), walked step by step
// with the player's taps: each step must send its messages in the order its table gives, move
// to the next step and leave exactly the next hint on screen.

namespace {

// A visit of a level as the level button makes it, with the script started as the fade-in
// starts it and every named message of the scene recorded.
struct Visit {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;
    std::unique_ptr<MessageTap> tap;
    LevelDescription level;

    explicit Visit(int n) {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        s->step();
        if (auto opened = s->openLevel(n); !opened) ADD_FAILURE() << opened.error();
        level = *s->level();
        fitCamera(s->world().camera(), 540, 960);
        tap = std::make_unique<MessageTap>(s->scene());
        s->scene().send(*s->scene().findWithTag(kTagTutorial), "StartTutorial");
        settle(2);
    }
    Scene& scene() const { return s->scene(); }
    World& world() const { return s->world(); }
    Tutorial& script() const {
        for (Behaviour* b : scene().findWithTag(kTagTutorial)->behaviours())
            if (auto* t = dynamic_cast<Tutorial*>(b)) return *t;
        throw std::logic_error("no script");
    }
    bool moving() const { return runState(s->world()).onMove; }
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    void settleFor(double seconds) { settle(static_cast<int>(seconds / GameSession::kFrame)); }
    void tapAt(Vec2 p, int frames = 30) {
        s->headless().tapWorld(world().frameCount(), p);
        settle(frames);
    }
    Vec2 where(const std::string& name) const {
        GameObject* o = scene().find(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return o ? o->position().xy() : Vec2{-100, -100};
    }
    GameObject* module(int order) const {
        for (GameObject* u : scene().findAllWithTag(board::kTagUnit))
            if (u->get<Flag>()->counter == order) return u;
        return nullptr;
    }
    void tapControl(const std::string& name) { tapAt(where(name)); }
    void tapModule(int order) {
        GameObject* m = module(order);
        ASSERT_NE(m, nullptr) << "no module " << order;
        tapAt(m->position().xy());
    }
    // A single-step tap once the machine stands still, as a player waiting for each step.
    void stepPlay() {
        stepUntil(
            *s, [&] { return !moving(); }, 2000);
        tapControl("StepPlay_icon");
    }
    // The palette's pusher dragged onto a cell and let go there; half a second later.
    void place(LevelCell c) {
        const Vec2 from = where("PushPull_icon"), to = at(c.k, c.j);
        const long long f = world().frameCount();
        s->headless().add({f, PointerEvent::Kind::Down, from, true});
        for (int i = 1; i <= 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            s->headless().add({f + i, PointerEvent::Kind::Move, from + (to - from) * t, true});
        }
        s->headless().add({f + 21, PointerEvent::Kind::Up, to, true});
        settle(22);  // through the release
        settle(30);
    }
    // What was sent since the last look, one "Tag:Message" or "Tag:Message(arg)" each.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const SentMessage& m : tap->sent()) {
            std::string line = m.targetTag + ":" + m.message;
            if (const int* i = std::get_if<int>(&m.arg)) line += "(" + std::to_string(*i) + ")";
            if (const auto* t = std::get_if<std::string>(&m.arg)) line += "(" + *t + ")";
            out.push_back(line);
        }
        tap->clear();
        return out;
    }
    std::set<std::string> shownHints() const {
        std::set<std::string> out;
        for (const auto& [name, ref] : script().hints)
            if (script().hintShown(name)) out.insert(name);
        return out;
    }
};

// The first of `expected` that does not follow the ones before it in `sent`; "" when all do.
std::string missingInOrder(const std::vector<std::string>& sent,
                           const std::vector<std::string>& expected) {
    auto from = sent.begin();
    for (const std::string& e : expected) {
        from = std::find(from, sent.end(), e);
        if (from == sent.end()) return e;
        ++from;
    }
    return "";
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
}

enum class Act { Start, Control, Stop, Module, StepPlays, Wait, Place };

struct Step {
    const char* what;
    Act act;
    std::string control;  // Control
    // Module: the order number; StepPlays: taps; Wait: seconds, after the half second that
    // every tap is given to settle (the stopwatch runs from the tap)
    double n;
    std::vector<std::string> sends;
    int part;                        // the step the script stands in afterwards
    std::vector<std::string> shown;  // the hints on screen afterwards, exactly
};

const std::vector<std::string> kSelect = {"Unit:Select", "SoundManager:SelectPlay",
                                          "MainCamera:SelectedUnit", "Unit:Select"};
const std::vector<std::string> kReset = {"MainCamera:TutorialStop", "Unit:SetCurrent",
                                         "Generator:Init"};
const std::vector<std::string> kFinish = {"PlayMenu:StartCalc", "SoundManager:pModePlay"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Walk {
    const char* name;
    int level;
    std::vector<Step> steps;
    int finalBest;  // the best score stored once the tally is done
};

void PrintTo(const Walk& w, std::ostream* os) {
    *os << w.name;
}

std::vector<Walk> walks() {
    return {
        {"Tutorial4",
         14,
         {
             {"start", Act::Start, "", 0, {}, 0, {"tapStepPlay"}},
             {"three single steps",
              Act::StepPlays,
              "",
              3,
              {"MainCamera:PlayStep"},
              0,
              {"tapStepPlay"}},
             {"the fourth", Act::StepPlays, "", 1, {"MainCamera:PlayStep"}, 1, {"tapStop"}},
             {"stop", Act::Stop, "", 0, kReset, 2, {"tapPP1"}},
             {"module 3", Act::Module, "", 3, kSelect, 3, {"tapOrderDown"}},
             {"order down",
              Act::Control,
              "OrderDown_icon",
              0,
              {"MainCamera:OrderDown", "SoundManager:OrderChangePlay"},
              4,
              {"tapOk"}},
             {"done",
              Act::Control,
              "OK_icon",
              0,
              {"MainCamera:ActivatePlayMenu", "SoundManager:SelectPlay"},
              5,
              {"tapStepPlay"}},
             {"fifteen single steps",
              Act::StepPlays,
              "",
              15,
              {"MainCamera:PlayStep"},
              5,
              {"tapStepPlay"}},
             {"the sixteenth", Act::StepPlays, "", 1, {"MainCamera:PlayStep"}, 6, {"tapPlay"}},
             {"play", Act::Control, "Play1_icon", 0, {"MainCamera:Play"}, 7, {}},
             {"almost 12 seconds", Act::Wait, "", 11.35, {}, 7, {}},
             {"12 seconds", Act::Wait, "", 0.25, {}, 8, {"tapFinishLevel"}},
             {"ok", Act::Control, "OK", 0, kFinish, 9, {}},
         },
         4},
        {"Tutorial6",
         20,
         {
             {"start", Act::Start, "", 0, {}, 0, {"tapStepPlay"}},
             {"the tip closed",
              Act::Control,
              "CloseTip",
              0,
              {"MainCamera:CloseTip", "SoundManager:OptionsPlay"},
              0,
              {"tapStepPlay"}},
             {"21 single steps",
              Act::StepPlays,
              "",
              21,
              {"MainCamera:PlayStep"},
              0,
              {"tapStepPlay"}},
             {"the 22nd", Act::StepPlays, "", 1, {"MainCamera:PlayStep"}, 1, {"tapStop"}},
             {"stop", Act::Stop, "", 0, kReset, 2, {"tapPP1"}},
             {"module 2", Act::Module, "", 2, kSelect, 3, {"tappMode"}},
             {"phase mode once",
              Act::Control,
              "PhaseModeP1P2",
              0,
              {"MainCamera:ChangePhaseMode", "SoundManager:pModePlay"},
              3,
              {"tappMode"}},
             {"phase mode twice",
              Act::Control,
              "PhaseModeP1P2",
              0,
              {"MainCamera:ChangePhaseMode", "SoundManager:pModePlay"},
              4,
              {"tapOk"}},
             {"done",
              Act::Control,
              "OK_icon",
              0,
              {"MainCamera:ActivatePlayMenu", "SoundManager:SelectPlay"},
              5,
              {"tapStepPlay"}},
             {"21 single steps",
              Act::StepPlays,
              "",
              21,
              {"MainCamera:PlayStep"},
              5,
              {"tapStepPlay"}},
             {"the 22nd", Act::StepPlays, "", 1, {"MainCamera:PlayStep"}, 6, {"tapPlay"}},
             {"play", Act::Control, "Play1_icon", 0, {"MainCamera:Play"}, 7, {}},
             {"almost 12 seconds", Act::Wait, "", 11.35, {}, 7, {}},
             {"12 seconds", Act::Wait, "", 0.25, {}, 8, {"tapFinishLevel"}},
             {"ok", Act::Control, "OK", 0, kFinish, 9, {}},
         },
         7},
        {"Tutorial10",
         47,
         {
             {"start", Act::Start, "", 0, {}, 0, {"tapPlay"}},
             {"fast play", Act::Control, "Play2_icon", 0, {"MainCamera:SpeedPlay"}, 1, {}},
             {"almost 10 seconds", Act::Wait, "", 9.35, {}, 1, {}},
             {"10 seconds", Act::Wait, "", 0.25, {}, 2, {"tapBack"}},
             {"back",
              Act::Control,
              "Back_icon",
              0,
              std::vector<std::string>{"MainCamera:BackTutor"} + kReset +
                  std::vector<std::string>{"SoundManager:LevelButtonPlay"},
              3,
              {"tapCopy"}},
             {"copy",
              Act::Control,
              "CopyPaste",
              0,
              {"DataManager:CopyPaste", "SoundManager:pModePlay"},
              4,
              {"tapB"}},
             {"version B",
              Act::Control,
              "OpenB",
              0,
              {"DataManager:Save(2)", "SoundManager:pModePlay"},
              5,
              {"tapCopy"}},
             {"paste",
              Act::Control,
              "CopyPaste",
              0,
              {"SoundManager:pModePlay", "DataManager:CopyPaste"},
              6,
              {"tapPP1"}},
             {"module 2", Act::Module, "", 2, kSelect, 7, {"tapDelete"}},
             {"delete", Act::Control, "Trash_icon", 0, {"MainCamera:Trash"}, 8, {"tapPP2"}},
             {"the new module 2", Act::Module, "", 2, kSelect, 9, {"tapDelete"}},
             {"delete again", Act::Control, "Trash_icon", 0, {"MainCamera:Trash"}, 10, {"placePP"}},
             {"a pusher on the lit cell", Act::Place, "", 0, {}, 10, {"tapOk"}},
             {"done",
              Act::Control,
              "OK_icon",
              0,
              {"MainCamera:ActivatePlayMenu", "SoundManager:SelectPlay"},
              11,
              {"tapA"}},
             {"version A",
              Act::Control,
              "OpenA",
              0,
              {"DataManager:Save(1)", "SoundManager:pModePlay"},
              12,
              {"tapB"}},
             {"version B again",
              Act::Control,
              "OpenB",
              0,
              {"DataManager:Save(2)", "SoundManager:pModePlay"},
              13,
              {"tapPlay"}},
             {"fast play", Act::Control, "Play2_icon", 0, {"MainCamera:SpeedPlay"}, 14, {}},
             {"almost 6 seconds", Act::Wait, "", 5.35, {}, 14, {}},
             {"6 seconds", Act::Wait, "", 0.25, {}, 15, {"tapFinishLevel"}},
             {"ok", Act::Control, "OK", 0, kFinish, 16, {}},
         },
         4},
    };
}

void act(Visit& v, const Step& s) {
    switch (s.act) {
        case Act::Start:
            break;
        case Act::Control:
            v.tapControl(s.control);
            break;
        case Act::Stop:
            v.tapControl("Stop_icon");
            break;
        case Act::Module:
            v.tapModule(static_cast<int>(s.n));
            break;
        case Act::StepPlays:
            for (int i = 0; i < static_cast<int>(s.n); ++i) v.stepPlay();
            break;
        case Act::Wait:
            v.settleFor(s.n);
            break;
        case Act::Place: {
            const TutorialHint* h = findHint(v.level, "placePP");
            ASSERT_TRUE(h && h->cell);
            v.place(*h->cell);
            break;
        }
    }
}

class PreMadeWalk : public ::testing::TestWithParam<Walk> {};

const Walk& walkOf(const char* name) {
    static const std::vector<Walk> all = walks();
    for (const Walk& w : all)
        if (std::string(w.name) == name) return w;
    throw std::logic_error(name);
}

// Plays the walk of that script up to (not including) its `index`th step.
void playTo(Visit& v, const Walk& w, std::size_t index) {
    for (std::size_t i = 0; i < index && i < w.steps.size(); ++i) act(v, w.steps[i]);
    v.sent();
}

std::vector<std::string> only(const std::vector<std::string>& sent, const std::string& what) {
    std::vector<std::string> out;
    for (const auto& m : sent)
        if (m == what) out.push_back(m);
    return out;
}

}  // namespace

TEST_P(PreMadeWalk, EachStepSendsItsMessagesInOrderAndShowsTheNextHint) {
    const Walk& w = GetParam();
    Visit v(w.level);
    ASSERT_EQ(v.level.tutorial, w.name);
    // Every hint says in words what to do.
    for (const TutorialHint& h : v.level.hints) EXPECT_FALSE(h.caption.empty()) << h.name;
    v.sent();
    for (const Step& s : w.steps) {
        SCOPED_TRACE(s.what);
        act(v, s);
        const std::vector<std::string> sent = v.sent();
        EXPECT_EQ(missingInOrder(sent, s.sends), "") << "sent: " << joined(sent);
        EXPECT_EQ(v.script().part, s.part);
        EXPECT_EQ(v.shownHints(), std::set<std::string>(s.shown.begin(), s.shown.end()));
        if (v.script().part != s.part) return;  // the rest of the walk would only repeat it
    }
    EXPECT_TRUE(v.script().calc);
    // The tally hands the score over and the level select takes the player back.
    v.settleFor(12);
    const ParsedRecord r = parseLevelRecord(v.store.getString(levelRecordKey(w.level), ""));
    EXPECT_EQ(r.record.best, w.finalBest);
    EXPECT_EQ(r.record.versions, parseLevelRecord(builtInRecord(w.level)).record.versions)
        << "the stored machine comes back on the next visit";
}

INSTANTIATE_TEST_SUITE_P(Tutorials, PreMadeWalk, ::testing::ValuesIn(walks()),
                         [](const auto& info) { return std::string(info.param.name); });

// A single-step tap while the machine is still moving is not a step: it is neither sent nor
// counted, and only the fourth counted tap brings the stop hint.
TEST(PreMadeTutorials, Tutorial4IgnoresAStepTapWhileAModuleMoves) {
    Visit v(14);
    v.sent();
    auto tapStep = [&] {
        v.s->headless().tapWorld(v.world().frameCount(), v.where("StepPlay_icon"));
        v.settle(3);
    };
    // The first step only starts the run; the second sets module 1 moving.
    tapStep();
    v.settle(30);
    tapStep();
    ASSERT_EQ(v.script().counter, 2);
    ASSERT_TRUE(v.moving()) << "module 1 is under way";
    tapStep();
    EXPECT_EQ(v.script().counter, 2);
    EXPECT_EQ(only(v.sent(), "MainCamera:PlayStep").size(), 2u) << "the third tap sent nothing";
    v.stepPlay();
    EXPECT_EQ(v.script().counter, 3);
    EXPECT_EQ(v.script().part, 0);
    EXPECT_TRUE(v.script().hintShown("tapStepPlay"));
    v.stepPlay();
    EXPECT_EQ(v.script().part, 1);
    EXPECT_TRUE(v.script().hintShown("tapStop"));
    EXPECT_FALSE(v.script().hintShown("tapStepPlay"));
}

// After the reset the board is the stored machine again, with one fresh block on each
// generator; then only the module the step names is taken, and no other control works.
TEST(PreMadeTutorials, AfterTheStopOnlyTheNamedModuleAndThenItsControlAreTaken) {
    struct Case {
        const char* script;
        int level;
        int named, other;
        const char* control;
    };
    for (const Case c : {Case{"Tutorial4", 14, 3, 1, "OrderDown_icon"},
                         Case{"Tutorial6", 20, 2, 3, "PhaseModeP1P2"}}) {
        SCOPED_TRACE(c.script);
        Visit v(c.level);
        const Walk& w = walkOf(c.script);
        std::size_t stop = 0;
        while (w.steps[stop].act != Act::Stop) ++stop;
        playTo(v, w, stop + 1);
        ASSERT_EQ(v.script().part, 2);

        const auto blocks = v.scene().findAllWithTag(board::kTagUnitB);
        EXPECT_EQ(blocks.size(), v.level.generators.size());
        for (const PatternMarker& g : v.level.generators)
            EXPECT_NE(objectAt(v.scene(), board::kTagUnitB, at(g.cell.k, g.cell.j)), nullptr);
        const ParsedSolution stored =
            parseSolutionString(parseLevelRecord(builtInRecord(c.level)).record.versions[0]);
        for (const SolutionEntry& e : stored.entries) {
            GameObject* m = v.module(e.order);
            ASSERT_NE(m, nullptr);
            EXPECT_NEAR(m->position().x, e.x, 0.01f) << "module " << e.order;
            EXPECT_NEAR(m->position().y, e.y, 0.01f) << "module " << e.order;
        }

        v.tapModule(c.other);
        v.tapControl("Play1_icon");
        EXPECT_EQ(v.script().part, 2);
        EXPECT_TRUE(v.script().hintShown("tapPP1"));
        v.tapModule(c.named);
        ASSERT_EQ(v.script().part, 3);
        const std::vector<std::string> before = v.sent();
        v.tapControl("OK_icon");
        v.tapControl("Play1_icon");
        EXPECT_EQ(v.script().part, 3) << "only " << c.control << " is taken now";
        EXPECT_TRUE(only(v.sent(), "MainCamera:Play").empty());
        v.tapControl(c.control);
        EXPECT_GT(v.script().part, 2);
    }
}

// The first phase-mode tap turns module 2 to its next mode and keeps the hint; the second turns
// it once more and moves on; the tip's own controls work throughout.
TEST(PreMadeTutorials, Tutorial6TakesTwoPhaseModeTaps) {
    Visit v(20);
    const Walk& w = walkOf("Tutorial6");
    std::size_t once = 0;
    while (std::string(w.steps[once].what) != "phase mode once") ++once;
    playTo(v, w, once);
    GameObject* two = v.module(2);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->get<Flag>()->pMode, 1);
    v.tapControl("PhaseModeP1P2");
    EXPECT_EQ(two->get<Flag>()->pMode, 2);
    EXPECT_EQ(v.script().part, 3);
    EXPECT_TRUE(v.script().hintShown("tappMode"));
    v.tapControl("PhaseModeP1P2");
    EXPECT_EQ(two->get<Flag>()->pMode, 3);
    EXPECT_EQ(v.script().part, 4);
    EXPECT_FALSE(v.script().hintShown("tappMode"));
}

// The phase-mode tip opens and closes by its own controls while the normal dispatcher is off.
TEST(PreMadeTutorials, Tutorial6ServesThePhaseModeTip) {
    Visit v(20);
    EXPECT_EQ(missingInOrder(v.sent(), {"MainCamera:ShowTip(pModeTip)"}), "")
        << "the tip opens with the level";
    v.tapControl("CloseTip");
    EXPECT_EQ(missingInOrder(v.sent(), {"MainCamera:CloseTip", "SoundManager:OptionsPlay"}), "");
    // The level's tip button, where the play panel would show it.
    const Template button{"pModeTip", [](GameObject& o) {
                              o.setLayer(board::kControlsLayer);
                              o.add<TriggerArea>().setCircle(0.5f, {0, 0});
                          }};
    v.scene().instantiate(button, toVec3(at(2, 11))).setName("pModeTip");
    v.settle(1);
    v.tapControl("pModeTip");
    EXPECT_EQ(
        missingInOrder(v.sent(), {"MainCamera:ShowTip(pModeTip)", "SoundManager:OptionsPlay"}), "");
    v.tapControl("CloseTip");
    EXPECT_EQ(missingInOrder(v.sent(), {"MainCamera:CloseTip", "SoundManager:OptionsPlay"}), "");
    EXPECT_EQ(v.script().part, 0);
    EXPECT_TRUE(v.script().hintShown("tapStepPlay"));
}

// Version B gets the copy; the first deletion closes up the numbers, so the second tap on
// number 2 takes the module that was number 3; the board keeps the other three, renumbered.
TEST(PreMadeTutorials, Tutorial10DeletesTheModulesThatWere2And3) {
    Visit v(47);
    const Walk& w = walkOf("Tutorial10");
    std::size_t first = 0;
    while (std::string(w.steps[first].what) != "module 2") ++first;
    playTo(v, w, first);
    ASSERT_EQ(v.script().part, 6);
    EXPECT_EQ(v.s->dataManager().currentVersion, 2);
    std::vector<ObjectRef> byOrder(6);
    for (int n = 1; n <= 5; ++n) {
        ASSERT_NE(v.module(n), nullptr) << "the paste brought module " << n;
        byOrder[static_cast<std::size_t>(n)] = v.module(n)->ref();
    }

    v.tapModule(2);
    v.tapControl("Trash_icon");
    ASSERT_EQ(v.script().part, 8);
    EXPECT_EQ(v.module(2)->ref(), byOrder[3]) << "the former 3 is 2 now";
    v.tapModule(3);
    EXPECT_EQ(v.script().part, 8) << "number 3 is not the one asked for";
    v.tapModule(2);
    v.tapControl("Trash_icon");
    ASSERT_EQ(v.script().part, 10);
    v.settle(2);
    ASSERT_EQ(v.scene().findAllWithTag(board::kTagUnit).size(), 3u);
    EXPECT_EQ(v.module(1)->ref(), byOrder[1]);
    EXPECT_EQ(v.module(2)->ref(), byOrder[4]);
    EXPECT_EQ(v.module(3)->ref(), byOrder[5]);
}

// While the script waits for the pusher on its cell, the anchored cells are locked: a pusher
// let go on one lands on a free cell beside it, which changes no step; the hint comes back two
// seconds after that release, and only the pusher on the lit cell moves the script on.
TEST(PreMadeTutorials, Tutorial10TakesThePusherOnlyOnItsCell) {
    Visit v(47);
    const Walk& w = walkOf("Tutorial10");
    std::size_t place = 0;
    while (w.steps[place].act != Act::Place) ++place;
    playTo(v, w, place);
    ASSERT_EQ(v.script().part, 10);
    const LevelCell target = *findHint(v.level, "placePP")->cell;

    // Anchor 4 is no neighbour of the lit cell.
    const TutorialAnchor& locked = v.level.anchors[3];
    ASSERT_EQ(locked.number, 4);
    ASSERT_GT(distance(at(locked.cell.k, locked.cell.j), at(target.k, target.j)), 2.0f);
    v.place(locked.cell);
    EXPECT_EQ(objectAt(v.scene(), board::kTagUnit, at(locked.cell.k, locked.cell.j)), nullptr)
        << "a locked cell takes no module";
    EXPECT_EQ(v.script().part, 10);
    EXPECT_FALSE(v.script().hintShown("placePP"));
    EXPECT_FALSE(v.script().hintShown("tapOk"));
    // place() lets half a second pass after the release.
    v.settleFor(1.3);
    EXPECT_FALSE(v.script().hintShown("placePP"));
    v.settleFor(0.3);
    EXPECT_TRUE(v.script().hintShown("placePP"));

    v.place(target);
    EXPECT_NE(objectAt(v.scene(), board::kTagUnit, at(target.k, target.j)), nullptr);
    EXPECT_TRUE(v.script().hintShown("tapOk"));
    EXPECT_FALSE(v.script().hintShown("placePP"));
    // The anchored cells are free again once the pusher is down.
    EXPECT_NE(
        cellUnder(v.world(), at(locked.cell.k, locked.cell.j), static_cast<int>(board::kGridMask)),
        nullptr);
}

// Leaving level 47 through the options window after its edits (B pasted, two pushers deleted)
// records no result and keeps the stored machine: the next visit finds version A as it ships,
// version B empty, and the tutorial from its first step.
TEST(PreMadeTutorials, ExitFromTutorial10KeepsTheStoredMachineForTheNextVisit) {
    Visit v(47);
    const Walk& w = walkOf("Tutorial10");
    std::size_t place = 0;
    while (w.steps[place].act != Act::Place) ++place;
    playTo(v, w, place);
    ASSERT_EQ(v.scene().findAllWithTag(board::kTagUnit).size(), 3u);

    v.tapControl("Options");
    ASSERT_EQ(currentViewName(v.world()), "Options");
    v.tapControl("Exit");
    v.settle(160);
    EXPECT_EQ(currentViewName(v.world()), "LevelSelect");
    const std::string builtIn(builtInRecord(47));
    EXPECT_EQ(v.store.getString(levelRecordKey(47), ""), builtIn);

    ASSERT_TRUE(v.s->openLevel(47));
    v.settle(1);
    v.s->scene().send(*v.s->scene().findWithTag(kTagTutorial), "StartTutorial");
    v.settle(1);
    EXPECT_EQ(v.s->dataManager().boardSolutionString(),
              parseLevelRecord(builtIn).record.versions[0]);
    EXPECT_EQ(v.s->dataManager().strB, "");
    EXPECT_EQ(v.script().part, 0);
    EXPECT_EQ(v.shownHints(), std::set<std::string>{"tapPlay"});
}

namespace {

struct ReplayCase {
    const char* script;
    int level;
    int best;
};

void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << c.script;
}

class PreMadeReplay : public ::testing::TestWithParam<ReplayCase> {};

}  // namespace

// The scripts under tests/scripts play each tutorial by the hints alone (every tap is on a hint
// object) from a fresh profile, as `hexmachina replay --level N` does: they must get through the
// tally to the level select, and the record must then hold the score with the stored machine.
TEST_P(PreMadeReplay, PlaysFromTheFirstHintToTheLevelSelect) {
    const ReplayCase& c = GetParam();
    MemorySettingsStore store;
    GameSession s({}, &store);
    s.step();
    ASSERT_TRUE(s.openLevel(c.level));
    fitCamera(s.world().camera(), 540, 960);
    s.step();
    s.scene().send(*s.scene().findWithTag(kTagTutorial), "StartTutorial");

    std::ifstream in(std::filesystem::path(HEXMACHINA_TEST_DATA_DIR).parent_path() / "scripts" /
                     c.script);
    ASSERT_TRUE(in) << c.script;
    std::stringstream text;
    text << in.rdbuf();
    const ParsedReplay parsed = parseReplayScript(text.str());
    ASSERT_FALSE(parsed.error) << parsed.error->text();
    HeadlessReplayInput input(s.headless(), s.world());
    const ReplayResult result = runReplay(s, input, parsed.script);
    ASSERT_FALSE(result.error) << result.error->text();
    EXPECT_EQ(currentViewName(s.world()), "LevelSelect");

    const IntegrityKey key =
        loadGameConfig(std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR) / "settings.json")
            .value()
            .integrityKey();
    const std::string builtIn(builtInRecord(c.level));
    EXPECT_EQ(store.getString(levelRecordKey(c.level), ""),
              std::to_string(c.best) + builtIn.substr(builtIn.find('+')) + "+" +
                  integrityValue(c.best, c.level, key));
}

INSTANTIATE_TEST_SUITE_P(Tutorials, PreMadeReplay,
                         ::testing::Values(ReplayCase{"tutorial-14.txt", 14, 4},
                                           ReplayCase{"tutorial-20.txt", 20, 7},
                                           ReplayCase{"tutorial-47.txt", 47, 4}),
                         [](const auto& info) { return std::to_string(info.param.level); });
