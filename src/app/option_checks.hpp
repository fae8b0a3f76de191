#pragma once

#include <optional>
#include <string>

namespace CLI {
class Validator;
}

namespace hm {

// Checks of option values as typed, before CLI11 converts them. Every number must be finite and
// inside its bounds, and a refused value is quoted short: a 300-digit number stays one line.
CLI::Validator numberBetween(double lo, double hi, bool loIncluded = true);
CLI::Validator wholeNumberBetween(long long lo, long long hi);
// A file name that is not empty: an empty one is a mistake, not "no file".
CLI::Validator nonEmptyText();

// The value quoted for an error message, cut to a few dozen characters.
std::string quotedShort(const std::string& value);

// A picture or screen size typed as WIDTHxHEIGHT, each side from lo to hi pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};
// The size, or the error message that names the option's value and what it must look like.
std::optional<PixelSize> parsePixelSize(const std::string& text, int lo, int hi,
                                        std::string& error);

// Upper bounds of the time options: far beyond any level, still a run that ends.
inline constexpr double kMaxGameSeconds = 3600;
inline constexpr long long kMaxScreenshotFrame = 216000;  // an hour at 60 frames a second

}  // namespace hm
