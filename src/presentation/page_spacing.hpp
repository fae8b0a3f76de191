#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// Keeps the level select's pages a screen apart as the window changes shape: a page is
// narrower than a landscape screen, and the pages beside it must stay out of view (and out of
// reach of taps). It moves every level button to its page's new place and tells the paging
// view the new page width.
class PageSpacing : public Behaviour {
  public:
    ObjectRef view;         // the object with the PageView
    int perPage = 20;       // level buttons per page, in level order
    float minWidth = 12;    // the page width on a phone
    float pageHalf = 4.9f;  // from a page's centre to the outer edge of its outermost buttons

    void start() override { fit(); }
    void update() override { fit(); }
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    // The page width that keeps the neighbouring pages off this camera's screen.
    float widthFor(int screenWidth, int screenHeight, float halfHeight) const;

  private:
    void fit();
};

}  // namespace hm
