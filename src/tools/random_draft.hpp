#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/level_file.hpp"

namespace hm {

// A board shape: the `cells` positions of the game band nearest its middle.
std::vector<LevelCell> boardShape(int cells);
inline constexpr int kDefaultDraftCells = 19;

struct DraftRequest {
    std::uint32_t seed = 0;
    int cells = kDefaultDraftCells;
    int level = 1;
};

// A level drafted by RandomLevel: the shape's markers go into a template, and its commands
// scatter blocked cells and then place a generator and a collector, with the world's random
// numbers seeded by `seed` (the same seed gives the same board). The generator's pattern is
// drawn from the same numbers and the collector asks for it as it comes.
//
// Nobody has solved the board yet, so the draft holds no completing solution. What it holds is
// true: the empty board, which never completes (expect "timeout"). A level check reports the
// draft as unsolved until the designer adds a solution, a score and a fitting budget. The
// budget starts at the number of free cells.
//
// Returns nothing, with the reason in *why, when the blocked cells leave no room for both.
std::optional<LevelDescription> draftRandomLevel(const DraftRequest& request,
                                                 std::string* why = nullptr);

}  // namespace hm
