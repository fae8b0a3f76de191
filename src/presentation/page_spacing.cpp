#include "presentation/page_spacing.hpp"

#include <algorithm>
#include <cmath>

#include "persistence/level_button.hpp"
#include "persistence/page_view.hpp"
#include "platform/world.hpp"

namespace hm {

float PageSpacing::widthFor(int screenWidth, int screenHeight, float halfHeight) const {
    const float halfShown = halfHeight * static_cast<float>(std::max(screenWidth, 1)) /
                            static_cast<float>(std::max(screenHeight, 1));
    // Half a unit of margin so that not even a soft edge of the next page shows.
    return std::max(minWidth, halfShown + pageHalf + 0.5f);
}

void PageSpacing::fit() {
    GameObject* v = scene().get(view);
    PageView* pv = v ? v->get<PageView>() : nullptr;
    GameObject* content = pv ? scene().get(pv->content) : nullptr;
    if (!content || pv->dragging()) return;
    const Camera& cam = world().camera();
    const float width = widthFor(cam.screenWidth, cam.screenHeight, cam.halfHeight);
    const float old = pv->pageWidth;
    if (std::abs(width - old) < 1e-3f) return;
    for (GameObject* b : content->children()) {
        const LevelButton* lb = b->get<LevelButton>();
        if (!lb || perPage <= 0) continue;
        const float page = static_cast<float>((lb->Level - 1) / perPage);
        Vec3 at = b->localPosition();
        at.x += page * (width - old);
        b->setLocalPosition(at);
    }
    pv->pageWidth = width;
    // The page shown stays in view: the content stands where that page rests.
    Vec3 c = content->localPosition();
    c.x = -static_cast<float>(pv->page()) * width;
    content->setLocalPosition(c);
}

}  // namespace hm
