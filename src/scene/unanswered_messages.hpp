#pragma once

#include <array>
#include <string_view>

namespace hm {

// A message the game already sends to an object (named by its tag) that has nothing to answer
// it yet: the receiving behaviour comes with cloud sync and the game services.
// Sending it is harmless (an unanswered message does nothing). A test keeps this list exact:
// every other send must be answered, and an entry leaves the list once something answers it.
struct PendingMessage {
    std::string_view receiverTag;
    std::string_view message;
};

inline constexpr std::array<PendingMessage, 4> kNotYetAnswered = {{
    {"DataManager", "CloudUpload"},      // mirroring a saved record to the cloud
    {"DataManager", "LogIn"},            // signing in to the game services
    {"DataManager", "ShowLeaderboard"},  // the services' leaderboard screen
    {"DataManager", "SendScore"},        // reporting a grown total to the leaderboard
}};

}  // namespace hm
