#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/expected.hpp"
#include "platform/math.hpp"

namespace hm {

// A level as its file describes it, in lattice coordinates (column k, row j).
struct LevelCell {
    int k = 0, j = 0;
    friend bool operator==(LevelCell, LevelCell) = default;
};

struct PatternMarker {
    LevelCell cell;
    SidePattern pattern{};
};

struct ReferenceSolution {
    std::string name;
    std::string text;                 // a solution string
    std::optional<int> score;         // expected score on completion
    std::string expect = "complete";  // or "error" / "timeout" for lesson arrangements
};

// A point of a tutorial's hint: a board cell (a cell to drop a module on, a module to tap) or
// the name of a control.
// The fewest modules the solver has found for a level, with the arrangement that takes them.
struct Par {
    int modules = 0;
    std::string text;         // a solution string that completes the level
    bool exhaustive = false;  // the search proved that no fewer modules can do it
};

struct TutorialHint {
    std::string name;  // the hint object, e.g. "placePP1", "tapPlay"
    std::optional<LevelCell> cell;
    std::string control;  // e.g. "Play1_icon", when the hint points at a control
    std::string caption;  // the one line under the hint: what to do there
};

struct TutorialAnchor {
    int number = 0;  // marker1 .. marker7
    LevelCell cell;
};

struct LevelDescription {
    int version = 1;
    int level = 0;
    std::string title;
    int LUnits = 0;
    int unlock = 0;  // solved levels needed to open it
    bool PushPull = true, Mover = false, Switcher = false, Rotator = false, Spinner = false,
         Combiner = false;
    std::vector<LevelCell> cells;
    std::vector<LevelCell> blocked;
    std::vector<PatternMarker> generators;
    std::vector<PatternMarker> collectors;
    std::string tutorial;
    // The tutorial's board: the cells it locks (by anchor number, ascending), the cells on which
    // it expects placements, and where each of its hints is drawn.
    std::vector<TutorialAnchor> anchors;
    std::vector<LevelCell> tutorialArea;
    std::vector<TutorialHint> hints;
    std::vector<std::string> tips;  // the tip buttons the level shows, e.g. "pModeTip"
    std::vector<ReferenceSolution> solutions;
    std::optional<Par> par;
};

// A level file that cannot be used: one line naming the file, the line (when the file could be
// read at all) and the problem. The
// parser throws it inside level_file.cpp only; the two functions below hand it on as their
// Failure (see platform/expected.hpp).
class LevelFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The names the tutorial fields may use.
const std::vector<std::string>& tutorialScriptNames();
const std::vector<std::string>& tutorialHintNames();
const std::vector<std::string>& tutorialControlNames();
const std::vector<std::string>& tipButtonNames();

const TutorialHint* findHint(const LevelDescription& level, const std::string& name);

Expected<LevelDescription> parseLevelFile(const std::string& text, const std::string& fileName);
Expected<LevelDescription> loadLevelFile(const std::filesystem::path& path);

// The file behind "Levels/Level-" and the number, in the data folder.
std::filesystem::path levelFilePath(const std::filesystem::path& dataDir, int level);
// "Levels/Level-12" -> 12; nullopt for anything else.
std::optional<int> levelNumberFromResourcePath(const std::string& resourcePath);

// The folder holding the game's data: an explicit choice, $HEXMACHINA_DATA, the folder beside
// the program, or the source tree it was built from.
std::filesystem::path findDataDir(const std::string& explicitDir = "");

}  // namespace hm
