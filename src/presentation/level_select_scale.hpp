#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The level select's grid at 100%: button centres this far apart, buttons this wide, and at
// most this many of them to a page (four columns of five rows on a phone).
inline constexpr float kLevelColumnStep = 2.55f;
inline constexpr float kLevelRowStep = 2.25f;
inline constexpr float kLevelButtonSize = 2.1f;
inline constexpr int kLevelMaxRows = 5;
inline constexpr int kLevelMaxPerPage = 20;
// Page dots the screen holds at most; more pages than this are told by a count between two
// arrows.
inline constexpr int kLevelMaxDots = 16;
// The page dots at 100%: this far apart and this wide.
inline constexpr float kPageDotStep = 0.95f;
inline constexpr float kPageDotSize = 0.75f;
// The counter's arrows stand this far either side of the count, at 100%.
inline constexpr float kPageArrowX = 2.1f;

// Where one part of the level select stands (in the screen's own units, from its centre) and
// how large it is drawn.
struct LevelSelectPart {
    Vec2 at{};
    float scale = 1;
    bool operator==(const LevelSelectPart&) const = default;
};

// The level select laid out for one view and one UI scale.
//
// Upright (stacked), the title and total score stand above the grid, the page indicator and
// the two buttons below it, every part centred. On a wide screen (inline) the title and score
// share one line at the top, the buttons the bottom line with the page indicator between them,
// so the grid keeps nearly the whole height. The level buttons grow with the UI scale and the
// grid gives up columns and rows to keep them on the screen (more pages); the title, score,
// buttons and indicator grow as far as the width allows.
struct LevelSelectLayout {
    bool inlineChrome = false;
    float gridScale = 1;  // the scale of the paged view, buttons and all
    int columns = 4, rows = 5;
    int perPage = 20, pages = 7;
    float pageWidth = 12;  // in the paged view's own units
    float gridY = 0;       // the paged view's centre (its grid's middle row)
    LevelSelectPart title, caption, score, mainMenu, cloud;
    LevelSelectPart indicator;  // the centre of the page dots, or of the count and its arrows
    bool dots = true;           // page dots (else the count between two arrows)

    bool operator==(const LevelSelectLayout&) const = default;

    // Where level n's button stands in the paged view's own units.
    Vec2 buttonAt(int level) const;
    // The page that holds level n.
    int pageOf(int level) const { return (level - 1) / perPage; }
    // The swipe band of the paged view, its own units above and below its centre.
    float swipeHalfHeight() const;
};

// viewHalf: half the width and height the level select may fill (a margin off the screen's
// edge already taken); shownHalfWidth: half the width the camera truly shows (the pages beside
// the shown one must be beyond it); wanted: the UI scale (1 = 100%); levels: how many buttons.
LevelSelectLayout levelSelectLayout(Vec2 viewHalf, float shownHalfWidth, float wanted, int levels);

// Lays the level select out for the camera and the world's UI scale, and again whenever either
// changes (a turned screen, a resized window, a new scale): it places the paged view and every
// level button, tells the paging view its pages, keeps the first level of the page shown in
// view, and places the title, score, buttons and page indicator. A menu opened under another
// layout than the one before it opens on the page holding the levels last shown. The count's arrows
// are page markers that always point at the page before and after the one shown; they are aimed
// again only while no finger is down, so a held arrow turns one page.
class LevelSelectScale : public Behaviour {
  public:
    ObjectRef view;  // the object with the PageView
    ObjectRef title, caption, score, mainMenu, cloud;
    std::vector<ObjectRef> dots;  // kLevelMaxDots page markers, shown as the layout asks
    ObjectRef previous, next;     // page markers on either side of the count
    ObjectRef count;              // the "3 / 21" text
    int levels = 121;

    void onEnable() override { apply(); }
    void update() override { apply(); }
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    // The layout for the world's camera and UI scale.
    LevelSelectLayout wanted() const;
    const LevelSelectLayout& shown() const { return shown_; }

  private:
    void apply();
    void relayout(const LevelSelectLayout& l);
    void aimArrows();

    bool laidOut_ = false;
    LevelSelectLayout shown_{};
    int countShown_ = -1;
};

}  // namespace hm
