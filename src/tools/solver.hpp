#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/level_file.hpp"

namespace hm::solver {

// The five module kinds, in the order the solver tries them.
enum class Kind : std::uint8_t { PushPull, Mover, Rotator, Spinner, Switcher };
const char* kindName(Kind k);

// One module on one free cell, as the player leaves it.
struct Placement {
    Kind kind = Kind::PushPull;
    LevelCell cell;
    int dir = 0;  // orientation in 60-degree steps, 0..5 (counter-clockwise)
    bool push = true;
};

// A whole arrangement: the modules with their order and phase modes, and the combiners.
struct Arrangement {
    std::vector<Placement> modules;
    std::vector<int> order;  // order[i] = order number of modules[i], 1..N
    std::vector<int> phase;  // phase mode of modules[i], 1..3
    std::vector<LevelCell> combiners;
};

std::string solutionText(const Arrangement& a);
// The arrangement a solution string describes, its cells found on the lattice; nullopt when an
// entry cannot be read or stands off the lattice.
std::optional<Arrangement> arrangementOf(const std::string& text);

// How one candidate arrangement ended.
enum class Verdict : std::uint8_t {
    Complete,  // every collector filled
    Error,     // the run failed (collision, blocked cell, wrong pattern)
    Repeat,    // the board came back to a state it had at the same point of the order: it loops
    Timeout,   // none of the above within the game-time limit: undecided
};
const char* verdictName(Verdict v);

struct CandidateResult {
    Verdict verdict = Verdict::Timeout;
    long long frames = 0;
    int score = 0;
};

// Runs candidate arrangements of one level. Each thread of a search owns one. A faster way of
// running (a fast-forward over idle stretches, say) plugs in as another implementation.
class CandidateRunner {
  public:
    virtual ~CandidateRunner() = default;
    virtual CandidateResult run(const std::string& solution) = 0;
};

// Runs candidates in a game session in fast play, stopping at the first error or at a repeated
// board state. With reuse, the board is built once and each candidate replaces the arrangement
// on it the way pasting a version does; without it, the level is opened afresh every time.
std::unique_ptr<CandidateRunner> makeEngineRunner(const LevelDescription& level,
                                                  const std::filesystem::path& dataDir,
                                                  double maxGameSeconds, bool reuseBoard);

// What the necessary conditions say about an arrangement before anything runs.
enum class Screen : std::uint8_t {
    Run,          // no module can move another, and every collector can be fed: run it
    Moves,        // some module can move or turn another: nothing can be concluded, run it
    Unreachable,  // a collector can receive no block of its pattern: it can never complete
};

// The cheap test. It only rules out arrangements in which no module can ever be moved or turned
// (no module's probe points cover another module's cell): then every block path is a path in a
// small graph of cells and turns, and each collector must be reachable in it from some
// generator with the collector's pattern (any pattern when a combiner stands on the board).
Screen screen(const LevelDescription& level, const Arrangement& a);

// The same test with the level's board model built once, for many arrangements.
class Screener {
  public:
    explicit Screener(const LevelDescription& level);
    ~Screener();
    Screen operator()(const Arrangement& a) const;
    // Whether a module added to a partial machine looks at a cell that blocks can reach through
    // it (or, for a switcher, at one of its modules): the guide of the quick search.
    bool feeds(const std::vector<Placement>& partial, const Placement& next) const;

  private:
    struct Model;
    const LevelDescription& level_;
    std::unique_ptr<Model> model_;
};

// Whether the level's patterns can be matched at all with what its palette allows: without a
// turning kind a block keeps its orientation, and without a combiner its pattern.
bool patternsPossible(const LevelDescription& level);

struct SolveOptions {
    int maxModules = 3;
    double seconds = 60;           // wall-clock budget for the whole search
    int jobs = 0;                  // threads; 0 = every core
    double candidateSeconds = 60;  // game-time limit per candidate
    int maxCombiners = 1;          // combiners tried per arrangement where the palette allows them
    bool reuseBoard = true;
    std::filesystem::path dataDir;
    // Makes the runner for one thread; the engine runner unless replaced.
    std::function<std::unique_ptr<CandidateRunner>(const LevelDescription&)> runnerFactory;
    // Called when a count of modules has been searched (for progress lines).
    std::function<void(int modules, bool exhaustive, long long candidates)> onCount;
};

struct SolveResult {
    bool found = false;
    std::string solution;
    int modules = 0;
    int score = 0;
    long long frames = 0;      // of the confirming run at play speed
    long long candidates = 0;  // arrangements run
    long long pruned = 0;      // arrangements ruled out by the necessary conditions
    long long undecided = 0;   // runs that reached the game-time limit
    long long mismatches = 0;  // candidates that completed in the search but not on confirmation
    // Every arrangement with up to this many modules was decided (0: none beyond the empty board).
    int exhaustiveUpTo = 0;
    // The answer is the fewest modules possible (or, with nothing found, no arrangement of up
    // to maxModules modules completes), within the combiner bound.
    bool exhaustive = false;
    double seconds = 0;
};

SolveResult solve(const LevelDescription& level, const SolveOptions& options);

// Every distinct way to order N modules and give them phase modes: two arrangements whose
// acting modules follow each other in the same endless sequence run alike, because an idle
// activation changes nothing on the board. Each entry is (order numbers, phase modes), the one
// with the fewest idle activations first.
struct Schedule {
    std::vector<int> order;
    std::vector<int> phase;
};
const std::vector<Schedule>& schedules(int modules);

// Every placement the level's palette allows on its free cells, most promising first.
std::vector<Placement> placements(const LevelDescription& level);

}  // namespace hm::solver
