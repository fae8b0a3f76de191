#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/math.hpp"

// The colour-blind safe look's colours for the pieces. The module kinds start from the
// Okabe-Ito set and all were tuned together so that every pair a player must tell apart keeps a
// CIE dE2000 of at least 10 under simulated protanopia, deuteranopia and tritanopia as well as
// normal vision (tests/look_test.cpp checks each pair). Lightness carries much of the
// difference, because it is what every deficiency leaves intact.
namespace hm::palette::colourBlind {

inline constexpr Color kCell{44, 52, 64, 255};
inline constexpr Color kBlocked{20, 16, 10, 255};
inline constexpr Color kGenerator{17, 105, 82, 255};
inline constexpr Color kGeneratorPiece{113, 219, 186, 255};
inline constexpr Color kCollector{111, 49, 12, 255};
inline constexpr Color kCollectorPiece{237, 189, 65, 255};
inline constexpr Color kBlockBody{222, 227, 235, 255};
inline constexpr Color kBlockPiece{223, 53, 2, 255};
inline constexpr Color kPushPull{1, 94, 243, 255};
inline constexpr Color kMover{167, 130, 157, 255};
inline constexpr Color kRotator{28, 157, 99, 255};
inline constexpr Color kSpinner{252, 53, 1, 255};
inline constexpr Color kSwitcher{255, 200, 94, 255};
inline constexpr Color kCombiner{12, 198, 252, 255};
inline constexpr Color kSelection{240, 228, 66, 255};
inline constexpr Color kError{220, 9, 13, 255};
// The error highlight's mark, drawn over whatever piece reported the error.
inline constexpr Color kErrorMark{255, 255, 255, 255};

}  // namespace hm::palette::colourBlind
