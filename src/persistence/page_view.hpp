#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

inline constexpr const char* kTagPageView = "PageView";

// The horizontally paged view of the level select screen. A finger dragged across its area
// carries the pages; on release they snap to the nearest page, or to the next one when the
// finger travelled far enough or flicked; GlideTo glides to any page. Every glide to a new
// page is recorded in the standing CurrentPage record, which is also where a new view starts.
class PageView : public Behaviour {
  public:
    ObjectRef content;               // moves left and right; holds the pages side by side
    std::vector<ObjectRef> markers;  // one per page, lit for the page shown
    int pageCount = 1;
    // In the view's own units: the pages grow and shrink with the view's scale.
    float pageWidth = 12;
    float areaBottom = -6, areaTop = 7;  // the band of the screen that takes swipes, local y
    // Swipes are read only while this is on: whatever switches the buttons off (the fader above
    // all) stops the swiping too.
    ComponentRef<Behaviour> gate;

    void start() override;
    void update() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override;

    void GlideTo(int page);
    // Stands on a page at once, without a sound: the same levels shown again after the pages
    // were laid out anew.
    void showPage(int page);
    int page() const { return page_; }
    bool dragging() const { return dragging_; }

  private:
    float restX() const { return -static_cast<float>(page_) * pageWidth; }
    void placeContent(float x);
    float contentX() const;
    void lightMarkers();
    bool inputOn() const;

    int page_ = 0;
    bool dragging_ = false;
    float pressX_ = 0, pressContentX_ = 0, lastX_ = 0, velocity_ = 0;
};

}  // namespace hm
