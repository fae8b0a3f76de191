#pragma once

#include "platform/scene.hpp"

namespace hm {

// The templates of the board itself: free cells, blocked cells and the outline.
TemplateRef makeGridCell();
TemplateRef makeBlockedCell();
TemplateRef makeBorder();

}  // namespace hm
