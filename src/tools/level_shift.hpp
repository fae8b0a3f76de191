#pragma once

#include <optional>
#include <string>

#include "platform/expected.hpp"
#include "scene/level_file.hpp"

namespace hm {

// The lattice cell whose centre is at (x, y), as solution strings write positions; nullopt when
// the point is not a cell centre.
std::optional<LevelCell> latticeCellAt(float x, float y);

// How far a shift may take a board: wholly into the game band, or, for a board taller than
// the band's free area, anywhere that leaves the top bars and the band's sides clear (its
// lowest cells may then still reach under the palette row).
enum class ShiftBound { Band, TopBars };

// The level moved by `rows` rows of its columns (up when positive): every cell, blocked cell,
// generator, collector, tutorial anchor, hint and tutorial area cell, and every module and
// combiner in the reference solutions and the par arrangement. A column keeps its place, so the
// lattice and every neighbourhood stay as they were and each arrangement plays the same.
// Refused, with the reason, when a solution puts a piece off the cell centres (it could not be
// moved with the board) or when the moved board would leave the bound.
Expected<LevelDescription> shiftLevel(const LevelDescription& level, int rows,
                                      ShiftBound bound = ShiftBound::Band);

// The same for a level file's text: the file comes back laid out as data/levels keeps its
// files (two spaces a level, lists of numbers on one line), with only the moved positions
// changed. Refused when the loader refuses the text or shiftLevel refuses the level.
Expected<std::string> shiftLevelText(const std::string& text, const std::string& fileName, int rows,
                                     ShiftBound bound = ShiftBound::Band);

// A level file's JSON laid out that way.
std::string formatLevelJson(const std::string& text);

// A solution string with each piece moved by `rows` rows; nullopt when a piece is not on a
// cell centre or an entry cannot be read.
std::optional<std::string> shiftSolutionText(const std::string& text, int rows);

// Whether every cell, blocked cell, generator and collector lies in the game band.
bool boardInGameBand(const LevelDescription& level);

// The shift by the fewest rows that brings the board inside the game band, upwards first on a
// tie: 0 when it is inside already, nullopt when no shift fits it (the board is taller than the
// band's free area).
std::optional<int> smallestFittingShift(const LevelDescription& level);

// For a board no shift fits: the shift that takes it as high as the top bars allow, which
// leaves the least of it under the palette row; nullopt when even that cannot be had.
std::optional<int> highestShiftUnderTopBars(const LevelDescription& level);

}  // namespace hm
