/*
 * Builds a level's object tree from its description. makeLevelTemplate does no building itself: it
 * returns a template whose function, run on a root object, sets up the BlockFiller, adds one
 * marker child per design entry and then calls addTutorialObject. Both functions place things
 * through board::latticeCentre, so markers, anchors, trigger areas and hints share one lattice.
 */
#include "scene/level_template.hpp"

#include "board/block_filler.hpp"
#include "board/board_names.hpp"
#include "board/custom_editor.hpp"
#include "goals/par_label.hpp"
#include "platform/physics.hpp"
#include "platform/world.hpp"
#include "presentation/level_tips.hpp"
#include "scene/game_band.hpp"
#include "tutorials/tutorial.hpp"
#include "tutorials/tutorial_factory.hpp"
#include "tutorials/tutorial_hint.hpp"

namespace hm {
namespace {

// Where a placement counts: a small circle on each expected cell, well inside the cell, so
// that only a module standing on it meets it.
constexpr float kAreaRadius = 0.3f;

}  // namespace

// Returns before creating anything when the named script does not exist, so such a level has no
// tutorial object at all. Otherwise the script component is added first, because the loops below
// store references in it.
void addTutorialObject(GameObject& root, const LevelDescription& level) {
    if (!hasTutorialScript(level.tutorial)) return;
    Scene& scene = root.scene();
    GameObject& o = scene.createChild(root, "Tutorial");
    o.setTag(kTagTutorial);
    Tutorial* script = addTutorialScript(o, level.tutorial);
    for (const TutorialAnchor& a : level.anchors) {
        GameObject& anchor = scene.createChild(o, "anchor" + std::to_string(a.number));
        anchor.setLocalPosition(toVec3(board::latticeCentre(a.cell.k, a.cell.j)));
        // Anchor numbers start at 1 and slots at 0, so anchor 3 fills markers[2]. A number of 0
        // would wrap to a huge index.
        script->markers[static_cast<std::size_t>(a.number - 1)] = anchor.ref();
    }
    // Each expected cell gets its own circle on the tutorial object itself, offset to the cell's
    // centre, instead of a child object.
    for (LevelCell c : level.tutorialArea)
        o.add<TriggerArea>().setCircle(kAreaRadius, board::latticeCentre(c.k, c.j));
    for (const TutorialHint& h : level.hints) {
        // A hint without a cell gets a default position; its entry in hintControls then names what
        // it points at.
        const Vec2 at = h.cell ? board::latticeCentre(h.cell->k, h.cell->j) : Vec2{};
        GameObject& hint = addHint(o, h.name, at, h.caption);
        script->hints[h.name] = hint.ref();
        if (!h.control.empty()) script->hintControls[h.name] = h.control;
    }
}

Template makeLevelTemplate(std::shared_ptr<const LevelDescription> shared,
                           std::shared_ptr<const PieceTemplates> pieces) {
    const int number = shared->level;
    // The function captures both pointers by value, so the description and the piece templates
    // live as long as the template does.
    return Template{"Level-" + std::to_string(number), [shared, pieces](GameObject& root) {
                        const LevelDescription& level = *shared;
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
                        // Generators and collectors get a plain cell marker (kind 1) here and a
                        // second one with their side pattern below. One cell, one generator and
                        // one collector thus make five markers, the plain ones created first.
                        for (auto& g : level.generators) marker(g.cell, 1, {});
                        for (auto& c : level.collectors) marker(c.cell, 1, {});
                        for (auto c : level.blocked) marker(c, 2, {});
                        for (auto& c : level.collectors) marker(c.cell, 3, c.pattern);
                        for (auto& g : level.generators) marker(g.cell, 4, g.pattern);
                        if (!level.tips.empty()) {
                            auto& tips = root.add<LevelTips>();
                            tips.tips = level.tips;
                            tips.slots = levelTipSlots();
                        }
                        addTutorialObject(root, level);
                    }};
}

}  // namespace hm
