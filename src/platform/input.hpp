#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.hpp"

namespace hm {

// The keys the game answers. Letters and digits are the keys as labelled on the keyboard, not
// the characters they type, so a shortcut stays where it is with Shift held.
enum class Key : unsigned char {
    Return,
    Space,
    Escape,
    Delete,
    F11,
    LeftBracket,
    RightBracket,
    Num1,
    Num2,
    C,
    E,
    F,
    P,
    Q,
    S,
    V,
    X,
    Y,
    Z,
    Count
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// Modifier keys held at a key press.
struct KeyMods {
    bool ctrl = false;
    bool shift = false;
    friend bool operator==(const KeyMods&, const KeyMods&) = default;
};

// The names scripts and logs use: "Space", "Escape", "[", "1", "F11", ...
inline constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Return", "Space", "Escape", "Delete", "F11", "[", "]", "1", "2", "C",
    "E",      "F",     "P",      "Q",      "S",   "V", "X", "Y", "Z"};

inline std::string_view keyName(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < kKeyCount ? kKeyNames[i] : std::string_view("?");
}

// A key by its name, letters in either case; "Esc" and "Enter" are accepted as well.
inline std::optional<Key> keyFromName(std::string_view name) {
    if (name == "Esc") return Key::Escape;
    if (name == "Enter") return Key::Return;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const std::string_view n = kKeyNames[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < n.size() && same; ++c) same = lower(n[c]) == lower(name[c]);
        if (same) return static_cast<Key>(i);
    }
    return std::nullopt;
}

// One primary pointer (first touch or left mouse button) plus the keys above. Back ends write it
// before each frame; game code only reads it.
struct Input {
    bool pointerWentDown = false;
    bool pointerIsDown = false;
    bool pointerWentUp = false;
    Vec2 pointerScreen{};  // pixels, origin top left
    bool returnWentDown = false;

    // No press, hold or release this frame: what the pointer readers act on.
    bool pointerIdle() const { return !pointerWentDown && !pointerIsDown && !pointerWentUp; }
    // Keys that went down this frame (a held key repeats nothing), with the modifiers held at
    // that press, and the modifiers held now.
    std::array<bool, kKeyCount> keyWentDown{};
    std::array<KeyMods, kKeyCount> keyMods{};
    KeyMods mods;
    // Any key went down this frame (pressKey sets it): most frames none did, and the readers
    // need not look through every key to learn it.
    bool keysWentDown = false;

    void pressKey(Key k, KeyMods m) {
        const auto i = static_cast<std::size_t>(k);
        if (i >= kKeyCount) return;
        keyWentDown[i] = true;
        keysWentDown = true;
        keyMods[i] = m;
        if (k == Key::Return) returnWentDown = true;
    }
    bool wentDown(Key k) const {
        const auto i = static_cast<std::size_t>(k);
        return i < kKeyCount && keyWentDown[i];
    }
    // Went down this frame with exactly these modifiers.
    bool wentDown(Key k, KeyMods m) const {
        return wentDown(k) && keyMods[static_cast<std::size_t>(k)] == m;
    }

    void clearEdges() {
        pointerWentDown = pointerWentUp = returnWentDown = false;
        keyWentDown.fill(false);
        keysWentDown = false;
    }
};

}  // namespace hm
