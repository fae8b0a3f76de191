#pragma once

#include <array>
#include <string_view>

namespace hm {

// A message the game already sends to an object (named by its tag) that has nothing to answer
// it yet: the receiving behaviours come with the play panel, the and the palette.
// Sending it is harmless (an unanswered message does nothing). A test keeps this list exact:
// every other send must be answered, and an entry leaves the list once something answers it.
struct PendingMessage {
    std::string_view receiverTag;
    std::string_view message;
};

inline constexpr std::array<PendingMessage, 3> kNotYetAnswered = {{
    {"MainCamera", "ActivatePlayMenu"},    // the play panel's slide after a version opens
    {"PlayMenu", "ActivateLevelUnitsAnim"},  // the results panel's score tally
    {"LevelIcons", "Init"},                // the palette's icons and empty slots
}};

}  // namespace hm
