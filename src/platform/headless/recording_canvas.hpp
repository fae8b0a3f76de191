#pragma once

#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace hm {

// A canvas that draws nothing and remembers what it was asked to draw since the last clear():
// the painter's notes in drawing order (back to front), and how many shapes each note became.
// Text is measured at 0.6 of the line height per character, enough for layout code to run.
class RecordingCanvas : public Canvas {
  public:
    RecordingCanvas(int width = 540, int height = 960) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }

    void clear(Color color) override;
    void fillPolygon(std::span<const Vec2> points, Color color) override;
    void fillCircle(Vec2 centre, float radius, Color color) override;
    void strokePolyline(std::span<const Vec2> points, float width, Color color,
                        bool closed) override;
    void drawText(std::string_view richText, Vec2 anchor, float lineHeight, Color defaultColor,
                  TextAlign align, float opacity) override;
    Vec2 measureText(std::string_view richText, float lineHeight) override;
    void note(const DrawNote& item) override;
    bool takesNotes() const override { return true; }

    const std::vector<DrawNote>& items() const { return items_; }
    std::size_t shapes() const { return shapes_; }
    Color background() const { return background_; }

    // The notes for one object, in drawing order.
    std::vector<DrawNote> itemsOf(const std::string& object) const;
    // Whether the object drew the sprite (or, for a label, the text) this frame.
    bool drew(const std::string& object, const std::string& name) const;
    // Position in drawing order of the first note of that object and name; -1 when absent.
    int indexOf(const std::string& object, const std::string& name = "") const;

  private:
    int width_, height_;
    std::vector<DrawNote> items_;
    std::size_t shapes_ = 0;
    Color background_{};
};

}  // namespace hm
