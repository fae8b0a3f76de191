#pragma once

#include "platform/scene.hpp"

namespace hm {

// The templates of the cargo and its stations: blocks, generators, collectors (with their
// collect flash) and the combiner.
TemplateRef makeCollectAnim();
TemplateRef makeBlock();
// Emits copies of block.
TemplateRef makeGenerator(TemplateRef block);
// Plays collectAnim on each block it takes.
TemplateRef makeCollector(TemplateRef collectAnim);
TemplateRef makeCombiner();

}  // namespace hm
