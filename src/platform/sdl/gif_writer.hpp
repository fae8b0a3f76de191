#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/expected.hpp"

typedef struct GifFileType GifFileType;

namespace hm {

// Writes an animated GIF that loops forever, frame by frame, kept small for sharing: each frame
// encodes only the rectangle that changed since the frame before, with a colour table of its
// own built from that rectangle's colours. A rectangle of at most 256 colours is kept exactly;
// a richer one (soft edges, fades) is reduced by median cut, each box keeping its most common
// colour, so that flat areas never shift and nothing is dithered.
class GifWriter {
  public:
    // Pixels are 0x00RRGGBB (the top byte is ignored), row by row, width * height of them.
    static Expected<std::unique_ptr<GifWriter>> open(const std::string& path, int width,
                                                     int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Appends a frame shown for delayCentiseconds (1 to 65535). False, with the reason in
    // *error, when the frame is the wrong size or the file cannot be written.
    bool addFrame(std::span<const std::uint32_t> pixels, int delayCentiseconds,
                  std::string* error = nullptr);
    // Finishes the file; false when it could not be written completely.
    bool close(std::string* error = nullptr);

    int frames() const { return frames_; }

  private:
    GifWriter(GifFileType* file, int width, int height);

    GifFileType* file_;
    int width_, height_;
    int frames_ = 0;
    bool needsSending(std::size_t i, std::uint32_t colour) const;

    std::vector<std::uint32_t> sent_;   // per pixel, the colour last sent
    std::vector<std::uint32_t> shown_;  // ... and the colour table's colour it became
};

// The colours for a set of pixels: every distinct colour when there are at most maxColours,
// else one per median-cut box (the box's most common colour). Exposed for tests.
std::vector<std::uint32_t> gifPalette(std::span<const std::uint32_t> pixels, int maxColours = 256);

}  // namespace hm
