#pragma once

#include <memory>

#include "platform/scene.hpp"
#include "scene/level_file.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

// The level's template: a root tagged "Level" carrying the board builder, with one design
// marker per position. Generators and collectors stand on cells of their own, so blocks snap
// onto them and arms reach them like any other cell.
Template makeLevelTemplate(std::shared_ptr<const LevelDescription> level,
                           std::shared_ptr<const PieceTemplates> pieces);

// The object tagged "Tutorial" under the level's root, when the level names a script that is
// built: the script, its anchor points, the area of its expected placements and its hints, all
// hidden until the script shows them.
void addTutorialObject(GameObject& root, const LevelDescription& level);

}  // namespace hm
