#pragma once

#include "app/subcommand.hpp"

namespace hm {

// hexmachina progress: the player's records per level, then the verified total.
struct ProgressOptions {
    bool json = false;
};

int progressCommand(const ProgressOptions& options, const GlobalOptions& global);
Subcommand addProgressCommand(CLI::App& app);

}  // namespace hm
