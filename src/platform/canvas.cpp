/*
 * Splits rich text into runs of one colour and picks polygon sizes for circles. The parser walks
 * the text once, trying a tag at each '<'. A recognised tag first emits the literal text before it
 * in the current colour, then pushes or pops the colour stack; anything else stays literal.
 */
#include "platform/canvas.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace hm {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only text is lowered, so prefix must already be lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// A colour tag at the start of text: its colour and its length.
std::optional<std::pair<Color, std::size_t>> openTag(std::string_view text) {
    constexpr std::string_view kOpen = "<color=#";
    if (!startsWithNoCase(text, kOpen)) return std::nullopt;
    const std::size_t close = text.find('>', kOpen.size());
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(kOpen.size(), close - kOpen.size());
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Alpha starts opaque for the six-digit form: ff8000 gives 255, 128, 0, 255.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = hexValue(digits[i]), lo = hexValue(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return std::pair{Color{channels[0], channels[1], channels[2], channels[3]}, close + 1};
}

}  // namespace

int circleSegments(float radiusPixels) {
    constexpr float kMaxError = 0.15f;  // pixels between an edge's middle and the true circle
    // Written as a negation so that NaN also lands here.
    if (!(radiusPixels > kMaxError * 2)) return 8;
    // An edge spanning twice this half angle has its middle kMaxError inside the circle. For
    // radius 10, acos(0.985) is about 0.173 and pi over that about 18.1, so 19 sides.
    const float halfStep = std::acos(1.0f - kMaxError / radiusPixels);
    const int n = static_cast<int>(std::ceil(kPi / halfStep));
    return std::clamp(n, 8, 256);
}

std::size_t parseColorTags(std::string_view text, Color base, std::vector<ColoredRun>& runs,
                           std::vector<Color>& stack) {
    constexpr std::string_view kClose = "</color>";
    std::size_t count = 0;
    // The base colour at the bottom is never popped, since a closing tag counts only while the
    // stack holds more than one entry, so back() stays valid.
    stack.assign(1, base);
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        // Runs at or past count are leftovers from earlier calls, so only the one just before
        // count may be merged into.
        if (count > 0 && runs[count - 1].color == stack.back()) {
            runs[count - 1].text.append(piece);
            return;
        }
        // A run kept from an earlier call keeps its string's room.
        if (count == runs.size()) runs.emplace_back();
        runs[count].text.assign(piece);
        runs[count].color = stack.back();
        ++count;
    };
    std::size_t literalStart = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        std::size_t tagLength = 0;
        if (auto tag = openTag(rest)) {
            emit(text.substr(literalStart, i - literalStart));
            stack.push_back(tag->first);
            tagLength = tag->second;
        } else if (stack.size() > 1 && startsWithNoCase(rest, kClose)) {
            emit(text.substr(literalStart, i - literalStart));
            stack.pop_back();
            tagLength = kClose.size();
        } else {
            // literalStart stays put, so this '<' comes out with the text around it.
            ++i;
            continue;
        }
        i += tagLength;
        literalStart = i;
    }
    emit(text.substr(literalStart));
    return count;
}

std::vector<ColoredRun> parseColorTags(std::string_view text, Color base) {
    std::vector<ColoredRun> runs;
    std::vector<Color> stack;
    runs.resize(parseColorTags(text, base, runs, stack));
    return runs;
}

}  // namespace hm
