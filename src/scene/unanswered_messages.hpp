#pragma once

#include <array>
#include <string_view>

namespace hm {

// A message the game already sends to an object (named by its tag) that has nothing to answer
// it yet. None is left; the list stays so that a message sent ahead of its receiver is noted
// here rather than slipping through.
// Sending it is harmless (an unanswered message does nothing). A test keeps this list exact:
// every other send must be answered, and an entry leaves the list once something answers it.
struct PendingMessage {
    std::string_view receiverTag;
    std::string_view message;
};

inline constexpr std::array<PendingMessage, 0> kNotYetAnswered = {};

}  // namespace hm
