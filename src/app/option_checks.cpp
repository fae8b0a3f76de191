/*
 * Checks option values and words the errors for the commands' parsers. The validators return an
 * empty string to accept a value and a message to refuse it, as CLI11 expects. Numbers are read
 * with from_chars and must use up the whole text, so leading spaces, a plus sign or trailing
 * characters are refused whatever the locale.
 */
#include "app/option_checks.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace hm {

namespace {

// "%g" drops trailing zeros, so a limit of 10.0 reads "10" and 0.5 stays "0.5".
std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Keeps an error short and on one line: a 30-byte value shows its first 24 bytes and "...", and
// control characters become "?".
std::string quotedShort(const std::string& value) {
    constexpr std::size_t kShown = 24;
    std::string shown = value.size() > kShown ? value.substr(0, kShown) + "..." : value;
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
    return "\"" + shown + "\"";
}

// Splits at the first "x": "540x960" gives 540 and 960. "540x" fails on its empty side, and
// "540x960x2" because the second side has characters left over.
std::optional<PixelSize> parsePixelSize(const std::string& text, int lo, int hi,
                                        std::string& error) {
    PixelSize size;
    const auto x = text.find('x');
    const auto side = [&](std::size_t from, std::size_t to, int& out) {
        const auto [end, ec] = std::from_chars(text.data() + from, text.data() + to, out);
        return to > from && ec == std::errc() && end == text.data() + to;
    };
    if (x == std::string::npos || !side(0, x, size.width) ||
        !side(x + 1, text.size(), size.height)) {
        error = "--size must look like 540x960, not " + quotedShort(text);
        return std::nullopt;
    }
    if (size.width < lo || size.height < lo || size.width > hi || size.height > hi) {
        error = "--size " + quotedShort(text) + ": each side must be from " + std::to_string(lo) +
                " to " + std::to_string(hi) + " pixels";
        return std::nullopt;
    }
    return size;
}

CLI::Validator numberBetween(double lo, double hi, bool loIncluded) {
    const std::string range = loIncluded
                                  ? "from " + numberText(lo) + " to " + numberText(hi)
                                  : "above " + numberText(lo) + ", at most " + numberText(hi);
    return CLI::Validator(
        [lo, hi, loIncluded, range](std::string& text) -> std::string {
            double v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            const bool parsed = ec == std::errc() && end == text.data() + text.size();
            // from_chars also reads "inf" and "nan"; the isfinite test is needed because NaN would
            // pass both comparisons.
            if (!parsed || !std::isfinite(v) || v > hi || (loIncluded ? v < lo : v <= lo))
                return "must be a number " + range + ", not " + quotedShort(text);
            return {};
        },
        "NUMBER " + range);
}

CLI::Validator wholeNumberBetween(long long lo, long long hi) {
    const std::string range = "from " + std::to_string(lo) + " to " + std::to_string(hi);
    // The limits and the range text are captured by value, since the validator is used after this
    // function has returned.
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            long long v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // "3.5" stops at the point and is refused; a value too large for long long is caught
            // through the error code.
            if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
                return "must be a whole number " + range + ", not " + quotedShort(text);
            return {};
        },
        "INT " + range);
}

CLI::Validator nonEmptyText() {
    return CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; },
        "");
}

}  // namespace hm
