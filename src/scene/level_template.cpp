#include "scene/level_template.hpp"

#include "board/block_filler.hpp"
#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "goals/par_label.hpp"
#include "platform/world.hpp"

namespace hm {

Template makeLevelTemplate(const LevelDescription& level,
                           std::shared_ptr<const PieceTemplates> pieces) {
    return Template{"Level-" + std::to_string(level.level), [level, pieces](GameObject& root) {
                        root.setTag(board::kTagLevel);
                        auto& filler = root.add<BlockFiller>();
                        filler.Block = pieces->blockedCell;
                        filler.GridCell = pieces->gridCell;
                        filler.Border = pieces->border;
                        filler.CollectorPref = pieces->collector;
                        filler.GeneratorPref = pieces->generator;
                        filler.PushPull = level.PushPull;
                        filler.Mover = level.Mover;
                        filler.Switcher = level.Switcher;
                        filler.Rotator = level.Rotator;
                        filler.Spinner = level.Spinner;
                        filler.Combiner = level.Combiner;
                        filler.LUnits = level.LUnits;
                        if (level.par) root.add<LevelPar>().modules = level.par->modules;

                        auto marker = [&](LevelCell c, int kind, const SidePattern& pattern) {
                            GameObject& m = root.scene().createChild(root, "Marker");
                            m.setLocalPosition(toVec3(board::latticeCentre(c.k, c.j)));
                            auto& editor = m.add<CustomEditor>();
                            editor.c = kind;
                            editor.m1 = pattern[0], editor.m2 = pattern[1], editor.m3 = pattern[2];
                            editor.m4 = pattern[3], editor.m5 = pattern[4], editor.m6 = pattern[5];
                            editor.apply();
                        };
                        for (auto c : level.cells) marker(c, 1, {});
                        for (auto& g : level.generators) marker(g.cell, 1, {});
                        for (auto& c : level.collectors) marker(c.cell, 1, {});
                        for (auto c : level.blocked) marker(c, 2, {});
                        for (auto& c : level.collectors) marker(c.cell, 3, c.pattern);
                        for (auto& g : level.generators) marker(g.cell, 4, g.pattern);
                    }};
}

}  // namespace hm
