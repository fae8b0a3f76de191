/*
 * Drafts an unsolved level from a seed. boardShape picks the band cells nearest the middle;
 * draftRandomLevel puts a marker on each in a world of its own, runs the RandomLevel commands
 * there and reads the markers' final kinds back into a description. The shape and marker lists
 * share one index, so they must stay in the same order.
 */
#include "tools/random_draft.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "platform/world.hpp"
#include "tools/game_band.hpp"
#include "tools/random_level.hpp"

namespace hm {

std::vector<LevelCell> boardShape(int cells) {
    std::vector<LevelCell> band = gameBandCells();
    const Vec2 middle{6.0f, (kBandBottom + kBandTop) * 0.5f};
    // Distances in thousandths, so that cells equally far keep the band's order on every machine.
    auto key = [&](LevelCell c) {
        // Distances of 1.2341 and 1.2343 both become 1234 and count as equal.
        return std::lround(distance(board::latticeCentre(c.k, c.j), middle) * 1000.0f);
    };
    std::stable_sort(band.begin(), band.end(),
                     [&](LevelCell a, LevelCell b) { return key(a) < key(b); });
    // A negative request gives an empty shape, and one larger than the band gives the whole band.
    band.resize(static_cast<std::size_t>(std::clamp(cells, 0, static_cast<int>(band.size()))));
    // Sorting by column and row only after the cut leaves the choice of cells alone and fixes the
    // order in which markers are made.
    std::sort(band.begin(), band.end(),
              [](LevelCell a, LevelCell b) { return a.k != b.k ? a.k < b.k : a.j < b.j; });
    return band;
}

std::optional<LevelDescription> draftRandomLevel(const DraftRequest& request, std::string* why) {
    World world;
    // The seed must be set before the first command, because the commands and the pattern below
    // draw from this generator.
    world.random().seed(request.seed);
    const std::vector<LevelCell> shape = boardShape(request.cells);
    RandomLevel* tool = nullptr;
    std::vector<CustomEditor*> markers;
    world.scene().instantiate(
        Template{"Draft", [&](GameObject& root) {
                     tool = &root.add<RandomLevel>();
                     for (LevelCell c : shape) {
                         GameObject& m = root.scene().createChild(root, "Marker");
                         m.setLocalPosition(toVec3(board::latticeCentre(c.k, c.j)));
                         markers.push_back(&m.add<CustomEditor>());
                     }
                 }});
    // One command at a time, as a designer gives them, each followed by a frame in which every
    // marker's own rule catches up with its new kind.
    auto command = [&](bool RandomLevel::*flag) {
        tool->*flag = true;
        world.step(1.0f / 60.0f);
        world.step(1.0f / 60.0f);
    };
    // Blocking comes first, so the generator and then the collector are picked from the markers
    // that are still cells.
    command(&RandomLevel::grid);
    command(&RandomLevel::generator);
    command(&RandomLevel::collector);

    SidePattern pattern{};
    const int bits = world.random().range(1, 64);  // any pattern with at least one piece
    // Bit i sets side i: 5, binary 101, sets entries 0 and 2. The generator and the collector both
    // get this pattern.
    for (std::size_t i = 0; i < 6; ++i) pattern[i] = (bits >> i) & 1;

    LevelDescription d;
    d.level = request.level;
    d.title = "Draft " + std::to_string(request.seed);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        // These are the kind numbers RandomLevel sets: 2 blocked, 3 collector, 4 generator. Any
        // other kind counts as a free cell.
        switch (markers[i]->c) {
            case 2:
                d.blocked.push_back(shape[i]);
                break;
            case 3:
                d.collectors.push_back({shape[i], pattern});
                break;
            case 4:
                d.generators.push_back({shape[i], pattern});
                break;
            default:
                d.cells.push_back(shape[i]);
                break;
        }
    }
    // A pick does nothing when no cell marker is left, so a heavily blocked board can reach this
    // point without one or both.
    if (d.generators.empty() || d.collectors.empty()) {
        if (why)
            *why = "seed " + std::to_string(request.seed) + " blocks " +
                   std::to_string(d.blocked.size()) + " of " + std::to_string(shape.size()) +
                   " cells and leaves no room for both a generator and a collector";
        return std::nullopt;
    }
    d.LUnits = std::max(1, static_cast<int>(d.cells.size()));
    d.solutions.push_back({"draft: the empty board, not solved yet", "", std::nullopt, "timeout"});
    return d;
}

}  // namespace hm
