// Par as the player sees it: "par N" on the level buttons and the results panel, and the mark
// of a verified best that takes no more modules than par.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "band_support.hpp"
#include "board/run_state.hpp"
#include "persistence/level_button.hpp"
#include "persistence/level_record.hpp"
#include "platform/render_components.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "test_support.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// n PushPull entries, one per order number: only their count matters here.
std::string modulesText(int n, bool withCombiner = false) {
    std::string s;
    // Entry 2 reads PushPull;0;2;True;1;6;9. Every entry ends in the same position, so the text is
    // fit for counting modules, not for laying out a board. For n of 0 the result is empty.
    for (int i = 1; i <= n; ++i)
        s +=
            (s.empty() ? "" : "*") + std::string("PushPull;0;") + std::to_string(i) + ";True;1;6;9";
    // The separator is added unconditionally, so a combiner needs at least one module in front of
    // it.
    if (withCombiner) s += "*Combiner;6;12.18";
    return s;
}

// With the defaults the record has a best but no version to count and no version score, so any
// module count must then come from the best alone.
LevelRecord recordOf(int best, std::array<std::string, 3> versions = {"E", "E", "E"},
                     std::array<int, 3> scores = {kNoScore, kNoScore, kNoScore}) {
    LevelRecord r;
    r.best = best;
    r.versions = versions;
    r.scores = scores;
    return r;
}

}  // namespace

// A best above 0 gives the count directly: budget 5 with best 2 means 3 modules. A best of 0 is
// ambiguous, since an arrangement at or over the budget scores 0 too, so the count is then taken
// from the stored versions that scored 0. With budget 3, versions of 4 and 3 modules that both
// scored 0 give 3. A record that contradicts itself must give no count rather than a wrong one.
TEST(ParDisplay, TheBestSolutionsModuleCountComesFromTheScoreOrTheVersionsThatScoredZero) {
    const std::string four = modulesText(4), three = modulesText(3), two = modulesText(2);
    struct Case {
        const char* what;
        LevelRecord record;
        int LUnits;
        std::optional<int> modules;
    } cases[] = {
        {"a score is the budget left", recordOf(2), 5, 3},
        {"the largest score leaves one module", recordOf(4), 5, 1},
        {"a score of the whole budget cannot be", recordOf(5), 5, std::nullopt},
        {"a score above the budget cannot be", recordOf(7), 5, std::nullopt},
        {"no best score", recordOf(kNoScore, {three, "E", "E"}, {0, 99, 99}), 3, std::nullopt},
        {"a negative best", recordOf(-1), 3, std::nullopt},
        {"a best of 0: the fewest of the versions that scored 0",
         recordOf(0, {four, three, "E"}, {0, 0, 99}), 3, 3},
        {"a best of 0: a version that scored more is not it",
         recordOf(0, {four, two, "E"}, {0, 1, 99}), 3, 4},
        {"a best of 0: the combiner is not a module",
         recordOf(0, {modulesText(3, true), "E", "E"}, {0, 99, 99}), 3, 3},
        {"a best of 0: a version under the budget contradicts its score",
         recordOf(0, {two, "E", "E"}, {0, 99, 99}), 3, std::nullopt},
        {"a best of 0: an unreadable entry leaves the count unknown",
         recordOf(0, {three + "*PushPull;x", "E", "E"}, {0, 99, 99}), 3, std::nullopt},
        {"a best of 0 without any version", recordOf(0), 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bestSolutionModules(c.record, c.LUnits), c.modules) << c.what;
}

namespace {

// Scores stored below are this budget minus the modules used, so the two must stay in step.
constexpr int kBudget = 6;

// A copy of the game's data whose first levels carry the pars a case asks for, each with a
// budget of kBudget modules.
struct ParData {
    std::filesystem::path dir;
    explicit ParData(const std::map<int, std::optional<int>>& pars) {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-par-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::filesystem::copy(findDataDir(), dir, std::filesystem::copy_options::recursive);
        for (const auto& [level, par] : pars) {
            const std::filesystem::path file = levelFilePath(dir, level);
            // The temporary stream is closed at the end of this statement, before the same file is
            // opened for writing and thereby truncated.
            nlohmann::json doc = nlohmann::json::parse(std::ifstream(file));
            // Whatever par the copied file carries goes first, so that a case without par really
            // has none.
            doc.erase("par");
            doc["LUnits"] = kBudget;
            if (par) doc["par"] = {{"modules", *par}, {"text", modulesText(*par)}};
            std::ofstream(file) << doc.dump(2);
        }
    }
    // The copy lives as long as this object, so whatever reads from it has to be destroyed first.
    ~ParData() { std::filesystem::remove_all(dir); }
};

}  // namespace

// All cases share one session and one menu, each on its own level, so a level number may appear
// only once in the table. The mark needs three things together: a par, a count no greater than it,
// and a record that verifies. Levels 2, 4 and 6 each lack one of them, and level 5 has no solution
// at all.
TEST(ParDisplay, LevelButtonsShowParBesideTheScoreAndMarkAVerifiedBestAtOrUnderIt) {
    struct Case {
        int level;
        std::optional<int> par;
        std::optional<int> modules;  // of the stored best; none: unsolved
        bool forged;                 // the record's integrity value does not match
        const char* parText;         // "" when the button shows no par
        bool marked;
        const char* what;
    } cases[] = {
        {1, 2, 2, false, "par 2", true, "at par"},
        {2, 2, 3, false, "par 2", false, "above par"},
        {3, 3, 2, false, "par 3", true, "under par"},
        {4, std::nullopt, 1, false, "", false, "a level without par"},
        {5, 2, std::nullopt, false, "par 2", false, "unsolved"},
        {6, 2, 2, true, "par 2", false, "at par, but the record is not verified"},
        {7, kBudget, kBudget, false, "par 6", true, "the whole budget: counted from the versions"},
    };
    std::map<int, std::optional<int>> pars;
    for (const Case& c : cases) pars[c.level] = c.par;
    ParData data(pars);

    // Declared before the session, which keeps using it through the pointer, so that it is
    // destroyed after the session.
    MemorySettingsStore store;
    GameSession s(data.dir, &store);
    // The data manager starts in this step. The records are signed with its key and written
    // afterwards, but before the menu that displays them is opened.
    s.step();
    for (const Case& c : cases) {
        if (!c.modules) continue;
        // Two modules out of 6 are stored as a best of 4, from which the button has to get back to
        // 2.
        LevelRecord r = recordOf(kBudget - *c.modules);
        // Case 7 places the whole budget: its score is 0 and the version tells the count.
        if (c.level == 7) r = recordOf(0, {modulesText(kBudget), "E", "E"}, {0, 99, 99});
        std::string text = formatLevelRecord(r, c.level, s.dataManager().integrityKey);
        // The integrity value ends the record, so changing its last character breaks the match
        // while the best and the versions stay readable. Choosing between two digits ensures that
        // the character really changes.
        if (c.forged) text.back() = text.back() == '0' ? '1' : '0';
        store.setString(levelRecordKey(c.level), text);
    }
    s.showMainMenu();
    for (int i = 0; i < 3; ++i) s.step();
    s.headless().tapWorld(s.world().frameCount(), s.scene().find("playButton1")->position().xy());
    // Gives the level page time to open after the tap before its buttons are looked up.
    for (int i = 0; i < 130; ++i) s.step();

    for (const Case& c : cases) {
        GameObject* b = s.scene().find(std::to_string(c.level));
        ASSERT_NE(b, nullptr);
        GameObject* par = b->findDescendant("LvlPar");
        GameObject* mark = b->findDescendant("ParMark");
        GameObject* solved = b->findDescendant("Solved");
        ASSERT_TRUE(par && mark && solved);
        // Level 6 is expected to show as solved despite its forged record: verification decides
        // the par mark, not the solved sign.
        EXPECT_EQ(solved->activeSelf(), c.modules.has_value()) << c.what;
        EXPECT_EQ(par->activeSelf(), *c.parText != '\0') << c.what;
        EXPECT_EQ(par->get<TextLabel>()->text, c.parText) << c.what;
        EXPECT_EQ(mark->activeSelf(), c.marked) << c.what;
    }
}

namespace {

// Level 1's board under another number and par. Its reference solutions come along, which lets the
// caller solve the level without building an arrangement of its own.
LevelDescription levelOne(int number, std::optional<Par> par) {
    LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), 1)).value();
    d.level = number;
    d.tutorial.clear();
    d.par = std::move(par);
    return d;
}

// Plays the level to its end with its first reference solution, so it must have at least one. The
// bracketed results keep a failed run and a hidden label apart from a label that is shown with
// empty text.
std::string solveAndReadPar(BandGame& g, const LevelDescription& d) {
    g.s->openLevel(d, d.solutions.front().text);
    g.settle();
    g.press("Play2_icon");
    // A negative result means the run was not complete within 3600 steps.
    if (stepUntil(
            *g.s, [&] { return runState(g.s->world()).complete; }, 60 * 60) < 0)
        return "<not solved>";
    g.settle(30);
    GameObject* label = g.scene().find("parText");
    return label && label->activeInHierarchy() ? label->get<TextLabel>()->text : "<no label>";
}

}  // namespace

// One game plays three levels in a row, with par, without and with again, so text left over from
// the previous level would be seen. The middle level expects an empty string, which means the
// label stays active and only its text is cleared.
TEST(ParDisplay, TheResultsPanelShowsTheParOfTheLevelOnTheBoard) {
    BandGame g(levelOne(31, std::nullopt));
    EXPECT_EQ(solveAndReadPar(g, levelOne(32, Par{1, modulesText(1), true})), "par 1");
    // The panel stays for the whole game: the next level's lack of par must clear it.
    g.press("Back_icon");
    EXPECT_EQ(solveAndReadPar(g, levelOne(33, std::nullopt)), "");
    g.press("Back_icon");
    EXPECT_EQ(solveAndReadPar(g, levelOne(34, Par{3, modulesText(3), false})), "par 3");
}
