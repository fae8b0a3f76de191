#pragma once

#include <string>
#include <vector>

#include "platform/input.hpp"

namespace hm::test {

// The keys that went down on one frame, as names with their modifiers ("Ctrl+Shift+Z").
inline std::vector<std::string> pressed(const Input& in) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (!in.keyWentDown[i]) continue;
        const KeyMods m = in.keyMods[i];
        out.push_back(std::string(m.ctrl ? "Ctrl+" : "") + (m.shift ? "Shift+" : "") +
                      std::string(keyName(static_cast<Key>(i))));
    }
    return out;
}

}  // namespace hm::test
