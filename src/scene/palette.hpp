/*
 * Gives the template builders their colours as compile-time constants, with channels written red,
 * green, blue, alpha from 0 to 255. Builders copy a constant into a sprite, label or line, and a
 * colour below 255 in alpha lets what lies beneath show through.
 */
#pragma once

#include "platform/math.hpp"

// The board's colours, in one place so every piece agrees.
namespace hm::palette {

inline constexpr Color kBackground{18, 21, 27, 255};
inline constexpr Color kCell{44, 52, 64, 255};
// Equal to kCell, so a cell drawn in either colour looks the same; changing one alone makes them
// differ.
inline constexpr Color kCellUsed{44, 52, 64, 255};
inline constexpr Color kBlocked{26, 29, 35, 255};
inline constexpr Color kBlockedMark{60, 66, 78, 255};
inline constexpr Color kEdge{143, 163, 191, 255};
inline constexpr Color kDigit{205, 214, 228, 255};
// The RGB of kBackground at alpha 215, about 84% opaque; change both together to keep the hue
// matched.
inline constexpr Color kDigitBacking{18, 21, 27, 215};
inline constexpr Color kGenerator{28, 94, 90, 255};
inline constexpr Color kGeneratorPiece{112, 214, 200, 255};
inline constexpr Color kCollector{92, 62, 26, 255};
inline constexpr Color kCollectorPiece{242, 179, 84, 255};
inline constexpr Color kCollectorFlash{255, 226, 150, 255};
inline constexpr Color kBlockBody{222, 227, 235, 255};
inline constexpr Color kBlockPiece{232, 120, 40, 255};
inline constexpr Color kPushPull{58, 123, 213, 255};
inline constexpr Color kMover{134, 84, 204, 255};
inline constexpr Color kRotator{46, 150, 92, 255};
inline constexpr Color kSpinner{204, 70, 128, 255};
inline constexpr Color kSwitcher{206, 128, 30, 255};
inline constexpr Color kCombiner{70, 58, 112, 255};
inline constexpr Color kCombinerMark{176, 160, 240, 255};
inline constexpr Color kBadge{18, 21, 27, 190};
inline constexpr Color kModuleMark{240, 244, 250, 255};
inline constexpr Color kArm{201, 211, 224, 255};
inline constexpr Color kSelection{255, 214, 64, 255};
// The RGB of kSelection at alpha 200, about 78% opaque.
inline constexpr Color kMarkerHighlight{255, 214, 64, 200};
inline constexpr Color kError{235, 64, 52, 255};
inline constexpr Color kBarEmpty{60, 66, 78, 255};
inline constexpr Color kBarFull{112, 214, 120, 255};
inline constexpr Color kText{230, 235, 242, 255};

}  // namespace hm::palette
