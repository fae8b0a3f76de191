#include "platform/sdl/gif_writer.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace hm {

namespace {

constexpr std::uint32_t kRgb = 0xFFFFFF;
// Colours of a frame after the first: its changed pixels are mostly soft edges of moving pieces,
// which lose nothing visible at this depth and compress much better.
constexpr int kDeltaColours = 31;
// A pixel within kTolerance (per channel) of the colour last sent for it is left alone, so that
// a soft edge that only flickers by a shade is not sent again; and one whose shown colour is
// further than kMismatch from its own (a small colour table had no better match) is sent again
// with the next frame, so that no such blemish stays behind a moving piece. The tolerance is
// well inside what the small colour tables already allow (kMismatch), yet it keeps the shimmer
// of antialiased edges (the colour-blind look's saturated pieces and symbols have the most)
// from being sent again frame after frame.
constexpr int kTolerance = 12;
constexpr int kMismatch = 48;

bool differs(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int k = 0; k < 3; ++k) {
        const int d =
            static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF);
        if (d > tolerance || d < -tolerance) return true;
    }
    return false;
}

int channel(std::uint32_t c, int k) {
    return static_cast<int>((c >> (16 - 8 * k)) & 0xFF);
}

std::string gifError(int code) {
    const char* s = GifErrorString(code);
    return s ? s : "GIF error " + std::to_string(code);
}

struct Entry {
    std::uint32_t colour;
    std::uint32_t count;
};

int nearest(std::uint32_t c, const std::vector<std::uint32_t>& palette) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long d = 0;
        for (int k = 0; k < 3; ++k) {
            const long e = channel(c, k) - channel(palette[i], k);
            d += e * e;
        }
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

std::vector<std::uint32_t> gifPalette(std::span<const std::uint32_t> pixels, int maxColours) {
    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    for (std::uint32_t p : pixels) ++histogram[p & kRgb];
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [colour, count] : histogram) entries.push_back({colour, count});
    // A fixed order, so that the same picture always gives the same file.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.colour < b.colour; });
    std::vector<std::uint32_t> out;
    if (entries.size() <= static_cast<std::size_t>(std::max(1, maxColours))) {
        for (const Entry& e : entries) out.push_back(e.colour);
        return out;
    }
    struct Box {
        std::size_t begin, end;
    };
    std::vector<Box> boxes{{0, entries.size()}};
    auto widest = [&](const Box& b, int& which) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (std::size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(entries[i].colour, k));
                hi = std::max(hi, channel(entries[i].colour, k));
            }
            if (hi - lo > best) best = hi - lo, which = k;
        }
        return best;
    };
    while (boxes.size() < static_cast<std::size_t>(maxColours)) {
        // Split the box with the widest spread of any channel, at its population's median.
        int bestSpread = 0, bestChannel = 0;
        std::size_t bestBox = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            int k = 0;
            const int spread = widest(boxes[i], k);
            if (spread > bestSpread) bestSpread = spread, bestChannel = k, bestBox = i;
        }
        if (bestBox == boxes.size()) break;
        Box& box = boxes[bestBox];
        const int k = bestChannel;
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  entries.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [k](const Entry& a, const Entry& b) {
                      return channel(a.colour, k) != channel(b.colour, k)
                                 ? channel(a.colour, k) < channel(b.colour, k)
                                 : a.colour < b.colour;
                  });
        std::uint64_t total = 0, half = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += entries[i].count;
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            half += entries[i].count;
            cut = i + 1;
            if (2 * half >= total) break;
        }
        const Box upper{cut, box.end};
        box.end = cut;
        boxes.push_back(upper);
    }
    for (const Box& b : boxes) {
        const auto top =
            std::max_element(entries.begin() + static_cast<std::ptrdiff_t>(b.begin),
                             entries.begin() + static_cast<std::ptrdiff_t>(b.end),
                             [](const Entry& a, const Entry& c) { return a.count < c.count; });
        out.push_back(top->colour);
    }
    return out;
}

Expected<std::unique_ptr<GifWriter>> GifWriter::open(const std::string& path, int width,
                                                     int height) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return Failure{"GIF size out of range"};
    int code = 0;
    GifFileType* file = EGifOpenFileName(path.c_str(), false, &code);
    if (!file) return Failure{"cannot write " + path + ": " + gifError(code)};
    std::unique_ptr<GifWriter> writer(new GifWriter(file, width, height));
    EGifSetGifVersion(file, true);
    if (EGifPutScreenDesc(file, width, height, 8, 0, nullptr) == GIF_ERROR)
        return Failure{"cannot write " + path + ": " + gifError(file->Error)};
    // The application extension that makes viewers loop the animation forever.
    static const char kLoopName[] = "NETSCAPE2.0";
    const unsigned char loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, 11, kLoopName) == GIF_ERROR ||
        EGifPutExtensionBlock(file, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR)
        return Failure{"cannot write " + path + ": " + gifError(file->Error)};
    return writer;
}

GifWriter::GifWriter(GifFileType* file, int width, int height)
    : file_(file), width_(width), height_(height) {}

GifWriter::~GifWriter() {
    if (file_) close();
}

bool GifWriter::addFrame(std::span<const std::uint32_t> pixels, int delayCentiseconds,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!file_) return fail("the GIF is already closed");
    const std::size_t w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
    if (pixels.size() != w * h) return fail("frame size does not match the GIF");
    // The rectangle that differs from the frame before (all of the first frame).
    std::size_t x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (!sent_.empty()) {
        x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                if (needsSending(y * w + x, pixels[y * w + x])) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        // Nothing changed: one unchanged pixel still carries the frame's time.
        if (x1 == 0) x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    }
    const std::size_t rw = x1 - x0, rh = y1 - y0;
    // Inside the rectangle, pixels that did not change are left transparent: the frame before
    // shows through, and long runs of one index compress to almost nothing.
    const bool first = sent_.empty();
    auto changed = [&](std::size_t i) {
        return first || needsSending(i, pixels[i]) || rw * rh == 1;
    };
    std::vector<std::uint32_t> fresh;
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x)
            if (changed(y * w + x)) fresh.push_back(pixels[y * w + x]);
    const std::vector<std::uint32_t> palette = gifPalette(fresh, first ? 256 : kDeltaColours);
    const int transparent = first ? NO_TRANSPARENT_COLOR : static_cast<int>(palette.size());
    const std::size_t entries = palette.size() + (first ? 0 : 1);
    int bits = 1;
    while ((1u << bits) < entries) ++bits;
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(1 << bits, nullptr), &GifFreeMapObject);
    if (!map) return fail("out of memory for a colour table");
    for (std::size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = {static_cast<GifByteType>(channel(palette[i], 0)),
                          static_cast<GifByteType>(channel(palette[i], 1)),
                          static_cast<GifByteType>(channel(palette[i], 2))};
    std::unordered_map<std::uint32_t, GifPixelType> index;
    std::vector<GifPixelType> line(rw);

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = std::clamp(delayCentiseconds, 1, 65535);
    gcb.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(file_, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(rw),
                         static_cast<int>(rh), false, map.get()) == GIF_ERROR)
        return fail("cannot write the GIF: " + gifError(file_->Error));
    for (std::size_t y = 0; y < rh; ++y) {
        for (std::size_t x = 0; x < rw; ++x) {
            const std::size_t i = (y0 + y) * w + x0 + x;
            if (!changed(i)) {
                line[x] = static_cast<GifPixelType>(transparent);
                continue;
            }
            const std::uint32_t c = pixels[i] & kRgb;
            auto it = index.find(c);
            if (it == index.end())
                it = index.emplace(c, static_cast<GifPixelType>(nearest(c, palette))).first;
            // A colour the viewer already shows there is left to show through as well.
            line[x] = !first && palette[it->second] == shown_[i]
                          ? static_cast<GifPixelType>(transparent)
                          : it->second;
        }
        if (EGifPutLine(file_, line.data(), static_cast<int>(rw)) == GIF_ERROR)
            return fail("cannot write the GIF: " + gifError(file_->Error));
    }
    // What was sent and what the viewer now shows, for the next frame to compare with.
    if (first) sent_.assign(pixels.size(), 0), shown_.assign(pixels.size(), 0);
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) {
            const std::size_t i = y * w + x;
            if (!first && !changed(i)) continue;
            sent_[i] = pixels[i];
            shown_[i] = palette[index.at(pixels[i] & kRgb)];
        }
    ++frames_;
    return true;
}

bool GifWriter::needsSending(std::size_t i, std::uint32_t colour) const {
    return differs(colour, sent_[i], kTolerance) || differs(colour, shown_[i], kMismatch);
}

bool GifWriter::close(std::string* error) {
    if (!file_) return true;
    int code = 0;
    const int result = EGifCloseFile(file_, &code);
    file_ = nullptr;
    if (result == GIF_ERROR) {
        if (error) *error = "cannot finish the GIF: " + gifError(code);
        return false;
    }
    return true;
}

}  // namespace hm
