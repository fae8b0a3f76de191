#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene/level_file.hpp"
#include "scene/level_run.hpp"

namespace hm {

// One reference solution of a level, run on a board of its own.
struct ReferenceRun {
    int level = 0;
    std::string title;
    std::string name;
    std::string expected;
    std::optional<int> expectedScore;
    RunOutcome outcome;
    bool ok = false;  // ended as the file says, with its score, every entry read
};

ReferenceRun runReference(const LevelDescription& level, const ReferenceSolution& solution,
                          const std::filesystem::path& dataDir);

// Every reference solution of every level, in level order and then file order. Up to `threads`
// runs go at once, each in a world of its own; 0 means one per core.
std::vector<ReferenceRun> runReferences(std::span<const LevelDescription> levels,
                                        const std::filesystem::path& dataDir, unsigned threads = 0);

// The table of runs: level, title, solution, modules, score, frames, result. A run that did not
// end as its file says reads FAILED with what was expected.
std::string referenceTable(std::span<const ReferenceRun> runs);

// What `verify` prints: the table, then one line with the number of levels, solutions and
// failures and the wall time.
struct VerifyReport {
    std::string text;
    int levels = 0, solutions = 0, failures = 0;
    std::chrono::duration<double> wallTime{};
};
VerifyReport verifyReferenceSolutions(std::span<const LevelDescription> levels,
                                      const std::filesystem::path& dataDir, unsigned threads = 0);

}  // namespace hm
