#pragma once

#include <memory>

#include "platform/scene.hpp"
#include "scene/level_file.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

// The level's template: a root tagged "Level" carrying the board builder, with one design
// marker per position. Generators and collectors stand on cells of their own, so blocks snap
// onto them and arms reach them like any other cell.
Template makeLevelTemplate(const LevelDescription& level,
                           std::shared_ptr<const PieceTemplates> pieces);

}  // namespace hm
