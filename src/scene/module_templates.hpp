#pragma once

#include "platform/scene.hpp"

namespace hm {

// The templates of the module kinds, all on one shared body (order record, phase badge,
// selection and error highlights).
TemplateRef makePushPull();
TemplateRef makeMover();
TemplateRef makeRotator();
TemplateRef makeSpinner();
TemplateRef makeSwitcher();

}  // namespace hm
