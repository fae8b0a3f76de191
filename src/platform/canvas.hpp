#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace hm {

// A stretch of text drawn in one colour.
struct ColoredRun {
    std::string text;
    Color color;
    friend bool operator==(const ColoredRun&, const ColoredRun&) = default;
};

// Splits rich text at its colour tags. <color=#RRGGBB> and <color=#RRGGBBAA> (hex digits in
// either case) switch the colour of the text after them; </color> returns to the colour before
// the matching tag. Anything that is not a well-formed tag, including a </color> with nothing
// open, is kept as literal text. Adjacent runs of one colour are merged; empty runs are dropped.
std::vector<ColoredRun> parseColorTags(std::string_view text, Color base);
// The same into storage kept from call to call, which a canvas drawing the same labels every
// frame needs so as not to allocate: the first `count` runs (the count returned) are the text's,
// any after them are room kept for later calls. The stack holds the open tags' colours.
std::size_t parseColorTags(std::string_view text, Color base, std::vector<ColoredRun>& runs,
                           std::vector<Color>& stack);

// Sides of the polygon that stands for a circle of this radius in pixels: enough that the
// polygon strays from the circle by well under a pixel, few enough for hundreds per frame.
int circleSegments(float radiusPixels);

enum class TextAlign { Left, Center, Right };

// What the painter is about to draw, in scene terms: the object, which sprite (or the text of a
// label), where and in what colour. Canvases that only paint ignore it; a recording canvas keeps
// it, so tests can say what is on screen without looking at pixels.
struct DrawNote {
    enum class Kind { Sprite, Line, Text };
    Kind kind = Kind::Sprite;
    std::string object;  // the object's name
    std::string name;    // sprite name, or the label's text; empty for a line
    std::string layer;
    int order = 0;
    Vec2 at{};  // pixels: the object's origin
    Color color{};
};

// A drawing surface in pixel coordinates: origin at the top left, y down. Every shape is
// antialiased and blended over what is already there by its colour's alpha. Shapes may be held
// back and handed over in batches, in the order they were drawn; flush() hands over everything
// drawn so far (paintScene ends with it).
class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void clear(Color color) = 0;
    // A simple polygon (convex or not, no self-intersection, either winding).
    virtual void fillPolygon(std::span<const Vec2> points, Color color) = 0;
    virtual void fillCircle(Vec2 centre, float radius, Color color) = 0;
    // A line of the given width centred on the points, mitred at the joints; open ends are cut
    // square at the end points.
    virtual void strokePolyline(std::span<const Vec2> points, float width, Color color,
                                bool closed) = 0;
    // Rich text (see parseColorTags; '\n' starts a new line). The block of lines is centred
    // vertically on the anchor; each line's left edge, centre or right edge is at anchor.x.
    // Opacity multiplies the alpha of every run, tagged or not.
    virtual void drawText(std::string_view richText, Vec2 anchor, float lineHeight,
                          Color defaultColor, TextAlign align, float opacity = 1.0f) = 0;
    // Width of the widest line and height of the block, in pixels.
    virtual Vec2 measureText(std::string_view richText, float lineHeight) = 0;
    virtual void flush() {}
    // Called before each sprite, line or label is drawn.
    virtual void note(const DrawNote& /*item*/) {}
    // Whether note() keeps anything: the painter makes no notes (names copied per item and
    // frame) for a canvas that throws them away.
    virtual bool takesNotes() const { return false; }
};

}  // namespace hm
