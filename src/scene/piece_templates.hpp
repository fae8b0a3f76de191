#pragma once

#include <memory>

#include "platform/scene.hpp"
#include "scene/template_kit.hpp"

namespace hm {

// The templates of every board piece, built once per world and shared by the board builder,
// the generators and the loader. Each subsystem's templates are in its own file
// (board_templates, cargo_templates, module_templates), drawn with the template kit.
struct PieceTemplates {
    TemplateRef gridCell;
    TemplateRef blockedCell;
    TemplateRef border;
    TemplateRef collector;
    TemplateRef generator;
    TemplateRef block;
    TemplateRef collectAnim;
    TemplateRef pushPull;
    TemplateRef mover;
    TemplateRef rotator;
    TemplateRef spinner;
    TemplateRef switcher;
    TemplateRef combiner;

    static std::shared_ptr<const PieceTemplates> make();
};

}  // namespace hm
