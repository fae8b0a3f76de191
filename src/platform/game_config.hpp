#pragma once

#include <filesystem>
#include <string>

#include "platform/expected.hpp"

namespace hm {

// The two fixed texts mixed into every level record's integrity value. It lives with the
// configuration it comes from, so that the engine layer needs nothing from the game.
struct IntegrityKey {
    std::string first;   // 11 characters
    std::string second;  // 12 characters
};

// Game-wide settings read from data/settings.json.
struct GameConfig {
    // The two fixed texts of every level record's integrity value. Changing them makes every
    // stored best score unverified, so they are chosen once.
    std::string integrityFirst;                      // exactly 11 characters
    std::string integritySecond;                     // exactly 12 characters
    std::string publisherName = "Hexmachina Games";  // store search for the publisher's apps
    std::string appId = "com.hexmachina.game";       // store page of this game
    std::string cloudBackend = "local";
    std::string leaderboardBackend = "local";
    std::string font;  // "" = ask fontconfig for DejaVu Sans

    IntegrityKey integrityKey() const { return {integrityFirst, integritySecond}; }
};

// Reads the configuration. The integrity texts are required (printable ASCII, 11 and 12
// characters); every other key is optional and defaults as above; unknown keys are logged.
// Fails with a one-line message naming the file and the problem.
Expected<GameConfig> loadGameConfig(const std::filesystem::path& file);

}  // namespace hm
