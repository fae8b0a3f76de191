#pragma once

#include <vector>

#include "app/subcommand.hpp"

namespace hm {

// hexmachina verify [LEVEL ...]: every reference solution, as a table; fails on any mismatch.
struct VerifyOptions {
    std::vector<int> levels;  // empty: every level file in the data folder
    unsigned threads = 0;     // runs at once; 0: one per core
};

int verifyCommand(const VerifyOptions& options, const GlobalOptions& global);
Subcommand addVerifyCommand(CLI::App& app);

}  // namespace hm
