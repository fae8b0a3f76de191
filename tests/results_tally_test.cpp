// The whole way through a level in the game band: an empty board, modules from the palette,
// the module panel, a run, the results panel and its tally, and the score in the level record.
#include <gtest/gtest.h>

#include "band_support.hpp"
#include "goals/lev_units_anim.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/message_tap.hpp"
#include "presentation/cam.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Level 20's board as an ordinary level of its own number, without arrangement or tutorial.
LevelDescription phaseBoard(int number = 21) {
    // Level 20's file supplies the board, but the new number gives it a record of its own: scores
    // land under levelRecordKey(21), and the level select button checked later is the one named
    // "21".
    LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), 20)).value();
    d.level = number;
    d.tutorial.clear();
    return d;
}

// Entries are joined by "*" and their fields by ";": the piece, its angle in degrees, its order
// number, a flag, the phase mode, then x and y. The second entry is thus module 2 at 240 degrees
// with phase mode 3, standing at (4.62, 14.57). Tests compare this text exactly, so number
// formatting counts too.
const char* kPhaseSolution =
    "PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;3;4.62;14.57*PushPull;120;3;True;1;7.38;14."
    "57";

// Arguments come back in sending order, so a single comparison checks how often a message was
// sent, with which values and in what sequence.
std::vector<int> argsOf(const MessageTap& tap, const std::string& message) {
    std::vector<int> out;
    for (const auto& m : tap.sent())
        if (m.message == message) out.push_back(argInt(m.arg));
    return out;
}

bool resultsShown(const BandGame& g) {
    return g.scene().find("LevelUnitsAnim") != nullptr;
}

// Builds the phase solution through the palette and the module panel only.
void buildPhaseSolution(BandGame& g) {
    // The presses after a placement act on the module just placed, so these lines cannot be
    // reordered freely. Order numbers 1, 2 and 3 in the expected string follow the order of
    // placing.
    g.place("PushPull_icon", {6.0f, 12.18f});
    g.press("RP_icon");
    g.place("PushPull_icon", {4.62f, 14.57f});
    // A turn is 60 degrees. Two to the right take 0 past zero round to 240, while the two left
    // turns of the last module give 120.
    g.press("RotateRight_icon");
    g.press("RotateRight_icon");
    // Two presses take the phase mode from 1 to 3. The next module starts at 1 again, as the last
    // entry of the expected string shows.
    g.press("PhaseModeP1P2");
    g.press("PhaseModeP1P2");
    g.place("PushPull_icon", {7.38f, 14.57f});
    g.press("RotateLeft_icon");
    g.press("RotateLeft_icon");
    g.press("OK_icon");
}

}  // namespace

TEST(ResultsTally, BuildingLevelTwentysPhaseSolutionByHandSolvesItAndStoresTheScore) {
    BandGame g(phaseBoard());
    ASSERT_EQ(g.board(), "");
    buildPhaseSolution(g);
    EXPECT_EQ(g.board(), kPhaseSolution);
    // These 7 units left over are the score that the rest of the test follows through the panel,
    // the tally, the record and the level button.
    EXPECT_EQ(g.s->levelUnits().currentUnits, 7);

    g.press("Play1_icon");
    // stepUntil gives a negative result when the condition is not met within the limit, here 7200
    // frames or two minutes at 60 a second.
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 120),
              0);
    g.settle(30);
    ASSERT_TRUE(resultsShown(g));
    EXPECT_EQ(g.sound("LevelSuccessPlay"), 1);
    EXPECT_EQ(g.scene().find("PushPull_icon"), nullptr) << "the palette leaves";
    EXPECT_EQ(g.scene().findWithTag(board::kTagLevelUnits), nullptr)
        << "the budget label gives way";
    EXPECT_EQ(g.scene().find("unitsText")->get<TextLabel>()->text, "7");
    EXPECT_EQ(g.scene().find("modulesTotal")->get<TextLabel>()->text, "3");

    // The tap is made just before the press, so what it holds belongs to the count that OK starts.
    MessageTap tap(g.scene());
    g.press("OK");
    EXPECT_FALSE(g.buttons().enabled()) << "input is off while the score is counted";
    // This message goes straight to the camera instead of through the press helper. Had it been
    // taken, the panel would close and LevelButtonPlay would sound, as the Back test below shows.
    g.scene().send(*g.scene().findWithTag(board::kTagMainCamera), "Press",
                   std::string("Back_icon"));
    EXPECT_TRUE(resultsShown(g)) << "nor does a press by name get through";
    EXPECT_EQ(g.sound("LevelButtonPlay"), 0);
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return !argsOf(tap, "SaveLevel").empty(); }, 60 * 20),
              0);
    // One check is sent per counted point, carrying the running total, and CalcPlay sounds as
    // often.
    EXPECT_EQ(argsOf(tap, "LevelMaxScoreCheck"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(argsOf(tap, "SaveLevel"), (std::vector<int>{7}));
    EXPECT_EQ(g.sound("CalcPlay"), 7);
    // Later matches overwrite earlier ones, so lastPoint ends as the frame of the seventh point.
    long long lastPoint = 0, saved = 0;
    for (const auto& m : tap.sent()) {
        if (m.message == "LevelMaxScoreCheck") lastPoint = m.frame;
        if (m.message == "SaveLevel") saved = m.frame;
    }
    EXPECT_GT(saved - lastPoint, 60) << "just over a second after the last point";
    EXPECT_LE(saved - lastPoint, 62);
    bool toLevelSelect = false;
    for (const auto& m : tap.sent())
        if (m.message == "MoveToPos" && argText(m.arg) == "LevelSelect") toLevelSelect = true;
    EXPECT_TRUE(toLevelSelect);
    // The record is read back from the store rather than from memory, so this also covers the
    // writing and its format.
    const ParsedRecord record = parseLevelRecord(*g.store.getString(levelRecordKey(21)));
    EXPECT_EQ(record.record.best, 7);
    EXPECT_EQ(record.record.versions[0], kPhaseSolution);
    EXPECT_EQ(record.record.integrity, integrityValue(7, 21, g.s->dataManager().integrityKey));

    // Behind the fade the board goes and the level select screen shows the level solved.
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return g.s->world().camera().position.y == kLevelSelectY; }, 60 * 3),
              0);
    EXPECT_FALSE(g.buttons().enabled()) << "still dark: no input yet";
    g.settle(70);
    EXPECT_TRUE(g.buttons().enabled());
    EXPECT_EQ(g.scene().findWithTag(board::kTagLevel), nullptr);
    EXPECT_EQ(g.board(), "");
    // Level buttons are found by the level number as their name.
    GameObject* button = g.scene().find("21");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->findDescendant("Solved")->activeSelf());
    EXPECT_EQ(button->findDescendant("LvlScore")->get<TextLabel>()->text, "7");
}

TEST(ResultsTally, BackReturnsToTheStoppedBoardWithoutSaving) {
    BandGame g(phaseBoard(), kPhaseSolution);
    g.press("Play2_icon");
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 120),
              0);
    g.settle(30);
    MessageTap tap(g.scene());
    g.press("Back_icon");
    g.settle(30);
    EXPECT_FALSE(resultsShown(g));
    EXPECT_NE(g.scene().find("PushPull_icon"), nullptr);
    // The menu remembers the speed the run was started with, although the run itself has ended.
    EXPECT_EQ(g.playMenuParam(), 2);
    EXPECT_FALSE(runState(g.s->world()).onTest);
    EXPECT_EQ(g.board(), kPhaseSolution);
    EXPECT_TRUE(argsOf(tap, "SaveLevel").empty());
    EXPECT_EQ(g.sound("LevelButtonPlay"), 1);
    EXPECT_NE(g.scene().find("Play1_icon"), nullptr);
    // Starting with Play2_icon did not count as PlayButtonPlay, so the 1 expected below can only
    // come from the new press.
    EXPECT_EQ(g.sound("PlayButtonPlay"), 0);
    g.press("Play1_icon");
    EXPECT_EQ(g.sound("PlayButtonPlay"), 1) << "the run controls answer again";
}

TEST(ResultsTally, ASolutionOverBudgetScoresZeroAtOnce) {
    LevelDescription d = phaseBoard();
    // The same modules that leave 7 units of the level's own budget now cost more than the budget
    // of 2. The remainder shown is 0, not a negative number, and that 0 is still saved.
    d.LUnits = 2;
    BandGame g(d, kPhaseSolution);
    g.press("Play2_icon");
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 120),
              0);
    g.settle(30);
    EXPECT_EQ(g.scene().find("unitsText")->get<TextLabel>()->text, "0");
    MessageTap tap(g.scene());
    g.press("OK");
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return !argsOf(tap, "SaveLevel").empty(); }, 60 * 5),
              0);
    EXPECT_EQ(argsOf(tap, "SaveLevel"), (std::vector<int>{0}));
    EXPECT_TRUE(argsOf(tap, "LevelMaxScoreCheck").empty());
    EXPECT_EQ(g.sound("CalcPlay"), 0);
}

TEST(ResultsTally, BeatingThePreviousBestShowsTheSplashFromTheFirstPointAbove) {
    BandGame g(phaseBoard());
    // Opening the level reads the best score, so the record has to be in the store before
    // openLevel. The board opened by the constructor came too early for it, hence the second
    // opening.
    g.store.setString(levelRecordKey(21), "5+E+E+E+99+99+99");
    g.s->openLevel(phaseBoard(), kPhaseSolution);
    g.settle();
    ASSERT_EQ(g.buttons().maxPts, 5);
    EXPECT_EQ(g.scene().find("LevelMaxScoreText")->get<TextLabel>()->text, "5");
    g.press("Play2_icon");
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 120),
              0);
    g.settle(30);
    MessageTap tap(g.scene());
    g.press("OK");
    // Stepping stops on the frame of the fifth check, before the sixth point can bring up the
    // splash. The waits below stop on points six and seven in the same way.
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return argsOf(tap, "LevelMaxScoreCheck").size() == 5; }, 60 * 10),
              0);
    EXPECT_EQ(g.scene().find("LevelMaxScoreSplash"), nullptr) << "5 does not beat 5";
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return argsOf(tap, "LevelMaxScoreCheck").size() == 6; }, 60 * 10),
              0);
    EXPECT_NE(g.scene().find("LevelMaxScoreSplash"), nullptr);
    EXPECT_EQ(g.scene().find("LevelMaxScoreText")->get<TextLabel>()->text, "6");
    ASSERT_GE(stepUntil(
                  *g.s, [&] { return argsOf(tap, "LevelMaxScoreCheck").size() == 7; }, 60 * 10),
              0);
    EXPECT_EQ(g.scene().find("LevelMaxScoreText")->get<TextLabel>()->text, "7");
}

// A budget read before the board's first count can be negative: the tally counts it up to 0
// and the score handed over is that negative number, without the score colours.
TEST(ResultsTally, ANegativeRemainderIsCountedUpToZero) {
    World w;
    // The panel is built by hand with just the two labels the tally writes to, so no board or
    // session takes part and the beats can be called directly.
    GameObject& panel = w.scene().instantiate(
        Template{"LevelUnitsAnim", [](GameObject& o) {
                     GameObject& units = o.scene().createChild(o, "unitsText");
                     units.add<TextLabel>();
                     GameObject& total = o.scene().createChild(o, "TotalunitsText");
                     total.add<TextLabel>();
                     auto& t = o.add<LevUnitsAnim>();
                     t.unitsText = units.ref();
                     t.TotalunitsText = total.ref();
                 }});
    auto& tally = *panel.get<LevUnitsAnim>();
    tally.LUnits = -2;
    // Two beats cover the two missing units, from -2 to 0. After them the remainder has reached 0
    // and the hand-over timer is running.
    for (int beat = 0; beat < 2; ++beat) {
        tally.CalculateUnits();
        tally.CalculateTotalUnits();
    }
    EXPECT_EQ(tally.LUnits, 0);
    EXPECT_EQ(tally.TotalUnits, -2);
    EXPECT_EQ(panel.child("TotalunitsText")->get<TextLabel>()->text, "x  -2");
    EXPECT_TRUE(tally.startTimer);
}

// The wait before the tally hands its score over is a clock: skipped idle frames add to it
// exactly what stepping each frame would, and stop short of the frame that hands over.
TEST(ResultsTally, SkippedFramesOfTheHandOverWaitAddUpAsSteppedOnes) {
    auto waiting = [](World& w) -> LevUnitsAnim& {
        GameObject& panel = w.scene().instantiate(
            Template{"LevelUnitsAnim", [](GameObject& o) { o.add<LevUnitsAnim>(); }});
        // One ordinary step comes first in both worlds, so start-up work is behind them and the
        // timers start from the same state. Setting startTimer by hand then skips the count.
        w.step(1.0f / 60);
        auto& tally = *panel.get<LevUnitsAnim>();
        tally.startTimer = true;
        return tally;
    };
    World stepped, skipped;
    LevUnitsAnim& a = waiting(stepped);
    LevUnitsAnim& b = waiting(skipped);
    const int frames = skipped.fastForward(1.0f / 60, 1000);
    // At least two skipped frames are needed, or the comparison of repeated additions would prove
    // little.
    ASSERT_GT(frames, 1);
    for (int k = 0; k < frames; ++k) stepped.step(1.0f / 60);
    EXPECT_EQ(b.timer, a.timer) << "the same additions, bit for bit";
    EXPECT_TRUE(b.startTimer) << "the hand-over itself is not skipped";
    // The next frame is the one that hands over, so nothing more may be skipped.
    EXPECT_EQ(skipped.fastForward(1.0f / 60, 1000), 0);
}
