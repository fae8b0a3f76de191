/*
 * Fills one PieceTemplates from the separate template makers and hands it out as pointer-to-const,
 * so holders share the set without being able to reassign its members.
 */
#include "scene/piece_templates.hpp"

#include "scene/board_templates.hpp"
#include "scene/cargo_templates.hpp"
#include "scene/module_templates.hpp"

namespace hm {

std::shared_ptr<const PieceTemplates> PieceTemplates::make() {
    auto t = std::make_shared<PieceTemplates>();
    t->gridCell = makeGridCell();
    t->blockedCell = makeBlockedCell();
    t->border = makeBorder();
    t->collectAnim = makeCollectAnim();
    t->block = makeBlock();
    // Reads t->block, so makeBlock must run first; the collector needs collectAnim in the same
    // way.
    t->generator = makeGenerator(t->block);
    t->collector = makeCollector(t->collectAnim);
    t->pushPull = makePushPull();
    t->mover = makeMover();
    t->rotator = makeRotator();
    t->spinner = makeSpinner();
    t->switcher = makeSwitcher();
    t->combiner = makeCombiner();
    return t;
}

}  // namespace hm
