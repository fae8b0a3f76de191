/*
 * Turns a JSON settings file into a GameConfig, or into a message saying why it could not.
 * loadGameConfig() runs readGameConfig(), which parses the file and then copies the keys over
 * through readText() and readIntegrityText(). These give up by throwing from fail(), and
 * loadGameConfig() turns the exception into a Failure.
 */
#include "platform/game_config.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "platform/log.hpp"

namespace hm {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& problem) {
    throw std::runtime_error(file.string() + ": " + problem);
}

// Counting characters as bytes is only right for ASCII, and the texts must hash the same on
// every system, so nothing else is accepted.
bool isPrintableAscii(std::string_view text) {
    for (const char c : text) {
        // Bytes from 0x80 up fail either way: they are negative where char is signed and above
        // 0x7e where it is not.
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

void readText(const nlohmann::json& root, const std::filesystem::path& file, const char* name,
              std::string& out, bool required) {
    const auto it = root.find(name);
    if (it == root.end()) {
        if (required) fail(file, std::string("missing key \"") + name + "\"");
        // An absent optional key leaves out untouched, so the default from GameConfig stands. A
        // key set to null is present and fails the string check below.
        return;
    }
    if (!it->is_string()) {
        fail(file, std::string("\"") + name + "\" must be a string, not " + it->type_name());
    }
    out = it->get<std::string>();
}

void readIntegrityText(const nlohmann::json& root, const std::filesystem::path& file,
                       const char* name, std::size_t length, std::string& out) {
    readText(root, file, name, out, true);
    if (out.size() != length || !isPrintableAscii(out)) {
        fail(file, std::string("\"") + name + "\" must be " + std::to_string(length) +
                       " printable ASCII characters");
    }
}

// The reader reports the first problem by throwing from fail(); loadGameConfig hands it on.
GameConfig readGameConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot be read");
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& error) {
        // The library's parse_error is not a std::runtime_error, so unless rethrown through fail()
        // it would slip past the catch in loadGameConfig().
        fail(file, std::string("malformed JSON: ") + error.what());
    }
    // Without this check a top-level list would be reported as a missing key, since find() finds
    // nothing in it.
    if (!root.is_object()) fail(file, std::string("must hold an object, not ") + root.type_name());

    GameConfig config;
    readIntegrityText(root, file, "integrityFirst", 11, config.integrityFirst);
    readIntegrityText(root, file, "integritySecond", 12, config.integritySecond);
    readText(root, file, "publisherName", config.publisherName, false);
    readText(root, file, "appId", config.appId, false);
    readText(root, file, "cloudBackend", config.cloudBackend, false);
    readText(root, file, "leaderboardBackend", config.leaderboardBackend, false);
    readText(root, file, "font", config.font, false);

    // Keep this in step with the reads above: a key left out here would still take effect, yet be
    // logged as ignored.
    static constexpr std::string_view kKnown[] = {
        "integrityFirst", "integritySecond",    "publisherName", "appId",
        "cloudBackend",   "leaderboardBackend", "font"};
    for (const auto& [key, value] : root.items()) {
        if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
            debugLog(file.string() + ": unknown key \"" + key + "\" ignored");
        }
    }
    return config;
}

}  // namespace

Expected<GameConfig> loadGameConfig(const std::filesystem::path& file) {
    try {
        return readGameConfig(file);
    } catch (const std::runtime_error& error) {
        // Exceptions of other kinds, such as std::bad_alloc, pass through to the caller.
        return Failure{error.what()};
    }
}

}  // namespace hm
