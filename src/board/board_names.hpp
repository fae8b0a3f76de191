#pragma once

#include <cstdint>

#include "platform/math.hpp"

// Physics layers, masks and tags shared by every board piece.
namespace hm::board {

inline constexpr int kPaletteLayer = 8;
inline constexpr int kGridCellLayer = 9;   // free cells
inline constexpr int kUsedGridLayer = 10;  // cells with a module or generator on them
inline constexpr int kUnitLayer = 11;      // modules, cargo blocks, the combiner
inline constexpr int kControlsLayer = 13;
inline constexpr int kMarkerLayer = 14;  // side markers of cargo blocks

// Query masks, one bit per layer. Every piece and query names these instead of a number, so a
// layer moved above moves its mask with it.
inline constexpr std::uint32_t layerBit(int layer) {
    return 1u << layer;
}
inline constexpr std::uint32_t kGridMask =
    layerBit(kGridCellLayer) | layerBit(kUsedGridLayer);  // both cell layers
inline constexpr std::uint32_t kFreeCellMask = layerBit(kGridCellLayer);
inline constexpr std::uint32_t kUnitMask = layerBit(kUnitLayer);
inline constexpr std::uint32_t kControlsMask = layerBit(kControlsLayer);  // the buttons
inline constexpr std::uint32_t kMarkerMask = layerBit(kMarkerLayer);
// The level files and saved arrangements were made against these values.
static_assert(kGridMask == 1536 && kUnitMask == 2048 && kControlsMask == 8192);

inline constexpr const char* kTagLevel = "Level";
inline constexpr const char* kTagGridGizmo = "GridGizmo";
inline constexpr const char* kTagBlock = "Block";
inline constexpr const char* kTagCollectorGizmo = "CollectorGizmo";
inline constexpr const char* kTagGeneratorGizmo = "GeneratorGizmo";
inline constexpr const char* kTagGridCell = "GridCell";
inline constexpr const char* kTagUsedGridCell = "UsedGridCell";
inline constexpr const char* kTagUnit = "Unit";
inline constexpr const char* kTagUnitB = "UnitB";
inline constexpr const char* kTagUnitA = "UnitA";
inline constexpr const char* kTagUnitBMarker = "UnitBmarker";
inline constexpr const char* kTagGenerator = "Generator";
inline constexpr const char* kTagCollector = "Collector";
inline constexpr const char* kTagCombiner = "Combiner";
inline constexpr const char* kTagCombinerCollider = "CombinerCollider";
inline constexpr const char* kTagBlockActive = "BlockActive";
inline constexpr const char* kTagTrash = "Trash";
inline constexpr const char* kTagMainCamera = "MainCamera";
inline constexpr const char* kTagDataManager = "DataManager";
inline constexpr const char* kTagSoundManager = "SoundManager";
inline constexpr const char* kTagBar = "Bar";
inline constexpr const char* kTagPlayMenu = "PlayMenu";
inline constexpr const char* kTagUnitMenu = "UnitMenu";
inline constexpr const char* kTagLevelIcons = "LevelIcons";
inline constexpr const char* kTagLevelUnits = "LevelUnits";
inline constexpr const char* kTagButton = "Button";
inline constexpr const char* kMainCameraName = "Main Camera";

// Cell lattice: columns at x = 3.24 + 1.38 k; even columns at y = 1.05 + 1.59 j, odd columns
// half a cell lower.
inline constexpr float kCellStep = 1.59f;
inline constexpr float kColumnStep = 1.38f;
inline constexpr float kCircumradius = 0.918f;
inline constexpr float kInradius = 0.795f;
inline constexpr float kPieceRadius = 0.55f;  // trigger circle of every piece on a cell

inline Vec2 latticeCentre(int k, int j) {
    const float x = 3.24f + kColumnStep * static_cast<float>(k);
    const float y0 = (k % 2 == 0) ? 1.05f : 0.26f;
    return {x, y0 + kCellStep * static_cast<float>(j)};
}

}  // namespace hm::board
