#pragma once

#include <memory>

#include "platform/animator.hpp"
#include "platform/scene.hpp"

namespace hm {

// The templates of every board piece, built once per world and shared by the board builder,
// the generators and the loader.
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

// The on/off pulse that every highlight runs, switched by its "StartAnim" parameter.
std::shared_ptr<const AnimController> highlightController();
// A highlight that is shown by activating its object: it pulses while shown.
std::shared_ptr<const AnimController> pulseController();

// The direction of side k (1 to 6) of a hexagonal piece in its own frame, in degrees.
float sideAngle(int k);
// The probe point of side k: 0.5 from the centre towards that side.
Vec2 sideProbe(int k);

}  // namespace hm
