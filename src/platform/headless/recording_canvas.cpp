/*
 * Records drawing instead of producing pixels: the fill, stroke and text calls only raise a shape
 * count, while note keeps its items in the order they arrive. The lookups search those items, and
 * clear empties both records, so answers cover only what came since the last clear.
 */
#include "platform/headless/recording_canvas.hpp"

#include <algorithm>

namespace hm {

void RecordingCanvas::clear(Color color) {
    items_.clear();
    shapes_ = 0;
    background_ = color;
}

void RecordingCanvas::fillPolygon(std::span<const Vec2>, Color) {
    ++shapes_;
}
void RecordingCanvas::fillCircle(Vec2, float, Color) {
    ++shapes_;
}
void RecordingCanvas::strokePolyline(std::span<const Vec2>, float, Color, bool) {
    ++shapes_;
}
void RecordingCanvas::drawText(std::string_view, Vec2, float, Color, TextAlign, float) {
    ++shapes_;
}

// Gives every character 0.6 of the line height, so results do not depend on a font. At height 10,
// "ab", a newline and "abc" measure 18 by 20; empty text still has one line's height.
Vec2 RecordingCanvas::measureText(std::string_view richText, float lineHeight) {
    float widest = 0;
    int lines = 1;
    float current = 0;
    for (const auto& run : parseColorTags(richText, Color{})) {
        for (char c : run.text) {
            if (c == '\n') {
                ++lines;
                current = 0;
                continue;
            }
            current += 0.6f * lineHeight;
            widest = std::max(widest, current);
        }
    }
    return {widest, lineHeight * static_cast<float>(lines)};
}

void RecordingCanvas::note(const DrawNote& item) {
    items_.push_back(item);
}

std::vector<DrawNote> RecordingCanvas::itemsOf(const std::string& object) const {
    std::vector<DrawNote> out;
    for (const auto& i : items_)
        if (i.object == object) out.push_back(i);
    return out;
}

bool RecordingCanvas::drew(const std::string& object, const std::string& name) const {
    return indexOf(object, name) >= 0;
}

// Returns the first match in note order, so two indices tell which item was noted earlier. An
// empty name matches any item of the object, and -1 means none.
int RecordingCanvas::indexOf(const std::string& object, const std::string& name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == object && (name.empty() || items_[i].name == name))
            return static_cast<int>(i);
    return -1;
}

}  // namespace hm
