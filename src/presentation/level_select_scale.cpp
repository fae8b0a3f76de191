#include "presentation/level_select_scale.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "persistence/current_page.hpp"
#include "persistence/level_button.hpp"
#include "persistence/page_view.hpp"
#include "persistence/part_selector.hpp"
#include "platform/camera.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"

namespace hm {

namespace {

// A height in the level select's column: drawn parts grow with their scale h, the space between
// them shrinks with it but grows no further than at 100%.
struct Span {
    float drawn = 0, space = 0;
    float at(float h) const { return drawn * h + space * std::min(h, 1.0f); }
};
constexpr Span operator+(Span a, Span b) {
    return {a.drawn + b.drawn, a.space + b.space};
}

// The parts around the grid, upright: from the top of the title down to its middle, to the score
// line's, to the grid's top; under the grid to the page indicator's middle, from there to the
// buttons' middle, and to their lower edge (3.15 and 5.35 above and below the grid at 100%).
// The whole stack stands a hair under the middle of the screen.
constexpr Span kStackTitle{0.4f, 0}, kStackScore{1.05f, 0.5f}, kStackGrid{1.3f, 1.85f};
constexpr Span kStackIndicator{0.375f, 0.875f}, kStackButtons{0.925f, 0.875f};
constexpr Span kButtonHalfHeight{0.55f, 0};
constexpr Span kStackChrome = kStackGrid + kStackIndicator + kStackButtons + kButtonHalfHeight;
constexpr float kStackCentre = -0.025f;
constexpr float kStackCaptionX = -0.2f, kStackScoreX = 0.1f, kStackButtonX = 2.9f;
// The two buttons side by side reach this far either side of the middle.
constexpr float kStackHalfWidth = 4.7f;

// Inline: the title line 0.8 tall and the buttons' line 1.1 tall, each 0.6 from the grid; the
// title left of the middle, the score right of it; the buttons at the screen's two ends, with
// the page indicator between them.
constexpr Span kLineTitle{0.4f, 0}, kLineGrid{0.8f, 0.6f}, kLineButtons{0.55f, 0.6f};
constexpr Span kLineChrome = kLineGrid + kLineButtons + kButtonHalfHeight;
constexpr float kLineTitleX = -2.1f, kLineCaptionX = 2.1f, kLineScoreX = 2.4f;
constexpr float kButtonHalfWidth = 1.8f, kGap = 0.5f;
// The count and its arrows reach this far either side of their middle.
constexpr float kCountHalfWidth = kPageArrowX + kPageDotSize * 0.5f;

// Page dots are not drawn smaller than this share of their size at the scale asked for.
constexpr float kSmallestDots = 0.75f;

// Far enough not to show a soft edge of the next page.
constexpr float kPageMargin = 0.5f;
// The page width on a phone at 100%, so that one page is a screen.
constexpr float kMinPageWidth = 12.0f;

float gridHeight(int rows) {
    return kLevelButtonSize + kLevelRowStep * static_cast<float>(rows - 1);
}

// How many items fit in `room` (at least one, at most `most`) when the first takes `first` and
// each further one `step`.
int fitting(float room, float first, float step, int most) {
    const float n = 1.0f + std::floor((room - first) / step + 1e-4f);
    return std::clamp(static_cast<int>(std::max(n, 1.0f)), 1, most);
}

struct Grid {
    float chromeScale = 1, gridScale = 1;
    int columns = 1, rows = 1;
    int perPage() const { return columns * rows; }
};

// The grid that the room left by the parts around it holds, at chromeScale h, with at most one
// page's worth of buttons.
Grid gridFor(Vec2 half, float wanted, float h, Span chrome) {
    Grid g;
    g.chromeScale = h;
    const float height = 2 * half.y - chrome.at(h);
    g.gridScale = std::max(
        0.1f, std::min({wanted, 2 * half.x / kLevelButtonSize, height / kLevelButtonSize}));
    const float s = g.gridScale;
    g.rows = fitting(height / s, kLevelButtonSize, kLevelRowStep, kLevelMaxRows);
    g.columns = fitting(2 * half.x / s, kLevelButtonSize, kLevelColumnStep, kLevelMaxPerPage);
    g.columns = std::min(g.columns, kLevelMaxPerPage / g.rows);
    return g;
}

}  // namespace

Vec2 LevelSelectLayout::buttonAt(int level) const {
    const int index = std::max(level - 1, 0);
    const int page = index / perPage;
    const int col = (index % perPage) % columns;
    const int row = (index % perPage) / columns;
    return {
        static_cast<float>(page) * pageWidth +
            (static_cast<float>(col) - static_cast<float>(columns - 1) * 0.5f) * kLevelColumnStep,
        (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kLevelRowStep};
}

float LevelSelectLayout::swipeHalfHeight() const {
    return gridHeight(rows) * 0.5f + 0.15f;
}

LevelSelectLayout levelSelectLayout(Vec2 half, float shownHalfWidth, float wanted, int levels) {
    half = {std::max(half.x, 0.1f), std::max(half.y, 0.1f)};
    wanted = std::max(wanted, 0.1f);
    // The parts around the grid grow as far as the width holds them, and leave a row of
    // buttons room.
    auto chromeScale = [&](float halfWidth, Span chrome) {
        return std::max(0.1f,
                        std::min({wanted, half.x / halfWidth,
                                  (2 * half.y - kLevelButtonSize - chrome.space) / chrome.drawn}));
    };
    const Grid stacked =
        gridFor(half, wanted, chromeScale(kStackHalfWidth, kStackChrome), kStackChrome);
    const float lineHalf = 2 * kButtonHalfWidth + kGap + kCountHalfWidth;
    const Grid line = gridFor(half, wanted, chromeScale(lineHalf, kLineChrome), kLineChrome);
    // Inline only where it holds more buttons to a page without making the parts around smaller.
    const bool inlineChrome =
        line.perPage() > stacked.perPage() && line.chromeScale >= stacked.chromeScale - 1e-4f;
    const Grid& g = inlineChrome ? line : stacked;

    LevelSelectLayout l;
    l.inlineChrome = inlineChrome;
    l.gridScale = g.gridScale;
    l.columns = g.columns;
    l.rows = g.rows;
    l.perPage = g.perPage();
    l.pages = (std::max(levels, 1) + l.perPage - 1) / l.perPage;
    const float s = g.gridScale, h = g.chromeScale;
    // The pages beside the shown one stay beyond the screen's edges.
    const float pageHalf =
        static_cast<float>(l.columns - 1) * 0.5f * kLevelColumnStep + kLevelButtonSize * 0.5f;
    l.pageWidth = std::max(kMinPageWidth, (shownHalfWidth + kPageMargin) / s + pageHalf);

    const float grid = gridHeight(l.rows) * s;
    float indicatorRoom = 0;
    if (!inlineChrome) {
        const float top = kStackCentre + (kStackChrome.at(h) + grid) * 0.5f;
        l.title = {{0, top - kStackTitle.at(h)}, h};
        l.caption = {{kStackCaptionX * h, top - kStackScore.at(h)}, h};
        l.score = {{kStackScoreX * h, top - kStackScore.at(h)}, h};
        const float gridTop = top - kStackGrid.at(h);
        l.gridY = gridTop - grid * 0.5f;
        const float indicatorY = gridTop - grid - kStackIndicator.at(h);
        l.indicator = {{0, indicatorY}, h};
        const float buttonsY = indicatorY - kStackButtons.at(h);
        l.mainMenu = {{-kStackButtonX * h, buttonsY}, h};
        l.cloud = {{kStackButtonX * h, buttonsY}, h};
        // A row of dots from edge to edge would crowd the screen's sides.
        indicatorRoom = 2 * half.x * 0.9f;
    } else {
        const float top = (kLineChrome.at(h) + grid) * 0.5f;
        const float lineY = top - kLineTitle.at(h);
        l.title = {{kLineTitleX * h, lineY}, h};
        l.caption = {{kLineCaptionX * h, lineY}, h};
        l.score = {{kLineScoreX * h, lineY}, h};
        const float gridTop = top - kLineGrid.at(h);
        l.gridY = gridTop - grid * 0.5f;
        const float buttonsY = gridTop - grid - kLineButtons.at(h);
        const float buttonX = half.x - kButtonHalfWidth * h;
        l.mainMenu = {{-buttonX, buttonsY}, h};
        l.cloud = {{buttonX, buttonsY}, h};
        l.indicator = {{0, buttonsY}, h};
        indicatorRoom = 2 * (half.x - (2 * kButtonHalfWidth + kGap) * h);
    }
    // Dots while the row of them fits at three quarters of their size or more (their size at the
    // scale asked for, up to 100%); else the count between its arrows.
    const float dotsWidth = static_cast<float>(l.pages - 1) * kPageDotStep + kPageDotSize;
    const float dotScale = std::min(h, indicatorRoom / dotsWidth);
    l.dots = l.pages <= kLevelMaxDots && dotScale >= kSmallestDots * std::min(h, 1.0f) - 1e-4f;
    if (l.dots) l.indicator.scale = dotScale;
    return l;
}

LevelSelectLayout LevelSelectScale::wanted() const {
    const Camera& cam = world().camera();
    const float aspect = static_cast<float>(std::max(cam.screenWidth, 1)) /
                         static_cast<float>(std::max(cam.screenHeight, 1));
    // A little room off the screen's edge, as the windows keep.
    constexpr float kMargin = 0.97f;
    const Vec2 half{cam.halfHeight * aspect * kMargin, cam.halfHeight * kMargin};
    return levelSelectLayout(half, cam.halfHeight * aspect,
                             static_cast<float>(uiScale(world())) / 100.0f, levels);
}

namespace {

// How many levels a page of the level select held when it was last laid out: a page recorded
// then is that page's levels, which another scale spreads over other pages.
struct LevelSelectShown {
    int perPage = 0;
};

void place(Scene& scene, ObjectRef ref, const LevelSelectPart& part) {
    GameObject* o = scene.get(ref);
    if (!o) return;
    const Vec3 at{part.at.x, part.at.y, o->localPosition().z};
    if (o->localPosition() != at) o->setLocalPosition(at);
    const Vec3 scale{part.scale, part.scale, 1};
    if (o->localScale() != scale) o->setLocalScale(scale);
}

}  // namespace

void LevelSelectScale::apply() {
    GameObject* v = scene().get(view);
    PageView* pv = v ? v->get<PageView>() : nullptr;
    if (!pv) return;
    const LevelSelectLayout l = wanted();
    // Not under a finger: the pages it carries would jump away from it.
    if ((!laidOut_ || !(l == shown_)) && !pv->dragging()) relayout(l);
    aimArrows();
}

void LevelSelectScale::relayout(const LevelSelectLayout& l) {
    GameObject* v = scene().get(view);
    PageView* pv = v->get<PageView>();
    // The first level of the page shown stays in view.
    const int firstShown = laidOut_ ? pv->page() * shown_.perPage + 1 : 0;
    place(scene(), view, {{0, l.gridY}, l.gridScale});
    if (GameObject* content = scene().get(pv->content))
        for (GameObject* b : content->children())
            if (const LevelButton* lb = b->get<LevelButton>()) {
                const Vec2 at = l.buttonAt(lb->Level);
                b->setLocalPosition({at.x, at.y, b->localPosition().z});
            }
    pv->pageCount = l.pages;
    pv->pageWidth = l.pageWidth;
    pv->areaTop = l.swipeHalfHeight();
    pv->areaBottom = -l.swipeHalfHeight();

    place(scene(), title, l.title);
    place(scene(), caption, l.caption);
    place(scene(), score, l.score);
    place(scene(), mainMenu, l.mainMenu);
    place(scene(), cloud, l.cloud);

    pv->markers.clear();
    const int shownDots = l.dots ? std::min(l.pages, static_cast<int>(dots.size())) : 0;
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        GameObject* d = scene().get(dots[static_cast<std::size_t>(i)]);
        if (!d) continue;
        d->setActive(i < shownDots);
        if (i >= shownDots) continue;
        const float step = kPageDotStep * l.indicator.scale;
        place(scene(), d->ref(),
              {{l.indicator.at.x +
                    (static_cast<float>(i) - static_cast<float>(shownDots - 1) * 0.5f) * step,
                l.indicator.at.y},
               l.indicator.scale});
        pv->markers.push_back(d->ref());
    }
    const float arrowX = kPageArrowX * l.indicator.scale;
    place(scene(), previous, {{l.indicator.at.x - arrowX, l.indicator.at.y}, l.indicator.scale});
    place(scene(), next, {{l.indicator.at.x + arrowX, l.indicator.at.y}, l.indicator.scale});
    place(scene(), count, l.indicator);
    if (GameObject* c = scene().get(count)) c->setActive(!l.dots);

    int& lastPerPage = world().state<LevelSelectShown>().perPage;
    if (!laidOut_ && lastPerPage > 0 && lastPerPage != l.perPage) {
        // A new menu under another layout than the last: it reopens on the page that holds the
        // first level of the page last shown.
        GameObject* o = scene().findWithTag(kTagCurrentPage);
        if (CurrentPage* record = o ? o->get<CurrentPage>() : nullptr)
            record->currentPage = l.pageOf(record->currentPage * lastPerPage + 1);
    }
    lastPerPage = l.perPage;
    shown_ = l;
    countShown_ = -1;
    if (laidOut_) pv->showPage(l.pageOf(firstShown));
    laidOut_ = true;
}

void LevelSelectScale::aimArrows() {
    GameObject* v = scene().get(view);
    PageView* pv = v ? v->get<PageView>() : nullptr;
    if (!pv) return;
    const int page = std::clamp(pv->page(), 0, std::max(shown_.pages - 1, 0));
    GameObject* prev = scene().get(previous);
    GameObject* nxt = scene().get(next);
    if (prev) prev->setActive(!shown_.dots && page > 0);
    if (nxt) nxt->setActive(!shown_.dots && page < shown_.pages - 1);
    const Input& in = world().input();
    if (!in.pointerIsDown && !in.pointerWentDown) {
        if (PartSelector* ps = prev ? prev->get<PartSelector>() : nullptr) ps->page = page - 1;
        if (PartSelector* ps = nxt ? nxt->get<PartSelector>() : nullptr) ps->page = page + 1;
    }
    if (shown_.dots || page == countShown_) return;
    countShown_ = page;
    if (GameObject* c = scene().get(count))
        if (TextLabel* t = c->get<TextLabel>())
            t->text = std::to_string(page + 1) + " / " + std::to_string(shown_.pages);
}

}  // namespace hm
