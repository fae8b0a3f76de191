/*
 * Draws shapes and coloured text through an SDL renderer. Polygons, circles and polylines become
 * triangles whose edges fade out over one pixel; they collect in one vertex and index batch, which
 * goes to SDL when it grows large, before text is drawn, or on flush. Text is split into lines and
 * coloured runs, and each run is a cached white texture that is tinted as it is copied. Code that
 * draws with the renderer directly has to flush the canvas first, or the pending shapes land on
 * top of its output.
 */
#include "platform/sdl/sdl_canvas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/log.hpp"
#include "platform/sdl/sdl_runtime.hpp"

namespace hm {

namespace {

// Half of the soft edge: coverage runs from full half a pixel inside an edge to none half a
// pixel outside it.
constexpr float kFringe = 0.5f;
// Longest mitre, in multiples of the offset, before a sharp corner is blunted.
constexpr float kMiterLimit = 4.0f;
constexpr std::size_t kTextCacheSize = 256;
constexpr std::size_t kFontCacheSize = 16;
constexpr int kMaxTextPixels = 512;
// Tested only when a shape ends, so a batch can exceed this by part of the last shape.
constexpr std::size_t kBatchVertices = 16384;

// The sign tells which way b turns from a; it is zero when the two are parallel.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// A zero-length vector stays zero instead of dividing by zero; the mitre code tests for that
// result.
Vec2 normalized(Vec2 v) {
    const float len = length(v);
    return len > 0 ? v * (1.0f / len) : Vec2{};
}

SDL_Vertex vertex(Vec2 p, Color c) {
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = {c.r, c.g, c.b, c.a};
    v.tex_coord = {0, 0};
    return v;
}

// Copies the outline without repeated points (which have no direction) and without a closing
// point equal to the first.
void cleanOutline(std::span<const Vec2> in, std::vector<Vec2>& out, bool closed) {
    // Points that are not finite are skipped, as one would spoil the area and the normals.
    // Distance is measured from the last point kept, so small steps add up: of x = 0, 0.0006 and
    // 0.0012 the first and third stay.
    out.clear();
    for (Vec2 p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!out.empty() && distance(out.back(), p) < 1e-3f) continue;
        out.push_back(p);
    }
    if (closed)
        while (out.size() > 1 && distance(out.front(), out.back()) < 1e-3f) out.pop_back();
}

// Shoelace sum: the square (0,0), (1,0), (1,1), (0,1) gives (0 + 1 + 1 + 0) / 2 = 1, and the
// reverse order gives -1.
float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

// Multiplying by orientation makes one test serve both windings. A point on an edge counts as
// inside, so it blocks the ear.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
    return cross(b - a, p - a) * orientation >= 0 && cross(c - b, p - b) * orientation >= 0 &&
           cross(a - c, p - c) * orientation >= 0;
}

// Ear clipping; orientation is the sign of the polygon's area. Appends index triples.
void triangulate(const std::vector<Vec2>& p, float orientation, std::vector<int>& left,
                 std::vector<int>& out) {
    const int n = static_cast<int>(p.size());
    left.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) left[static_cast<std::size_t>(i)] = i;
    // Counts the corners rejected in a row. Reaching left.size() means a full round found nothing
    // to remove, which ends the loop.
    std::size_t guard = 0;
    std::size_t i = 0;
    while (left.size() > 3 && guard < left.size()) {
        const std::size_t m = left.size();
        const int ia = left[(i + m - 1) % m], ib = left[i % m], ic = left[(i + 1) % m];
        const Vec2 a = p[static_cast<std::size_t>(ia)], b = p[static_cast<std::size_t>(ib)],
                   c = p[static_cast<std::size_t>(ic)];
        // Positive at a corner that bulges outward, whichever way the outline winds.
        const float turn = cross(b - a, c - b) * orientation;
        bool ear = false;
        bool drop = std::fabs(cross(b - a, c - b)) < 1e-6f;  // collinear: no triangle needed
        if (!drop && turn > 0) {
            ear = true;
            for (int j : left) {
                if (j == ia || j == ib || j == ic) continue;
                const Vec2 q = p[static_cast<std::size_t>(j)];
                // An outline may visit one position twice, and such a twin would count as inside
                // and block a valid ear.
                if (q == a || q == b || q == c) continue;
                if (insideTriangle(q, a, b, c, orientation)) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear || drop) {
            if (ear) out.insert(out.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i % m));
            // A removal changes the neighbours' corners, so those rejected earlier deserve another
            // try. After the erase, i already names the next corner, or wraps to the start.
            guard = 0;
            if (i >= left.size()) i = 0;
        } else {
            ++guard;
            i = (i + 1) % m;
        }
    }
    if (left.size() == 3) {
        out.insert(out.end(), {left[0], left[1], left[2]});
    } else if (left.size() > 3) {
        // Numerically stuck on a nearly degenerate outline: close it as a fan rather than leave
        // a hole.
        for (std::size_t k = 1; k + 1 < left.size(); ++k)
            out.insert(out.end(), {left[0], left[k], left[k + 1]});
    }
}

// Holds when no corner turns against the orientation; the small slack lets nearly straight corners
// pass. It spares fillPolygon the slower ear clipping.
bool isConvex(const std::vector<Vec2>& p, float orientation) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        if (cross(b - a, c - b) * orientation < -1e-4f) return false;
    }
    return true;
}

// Owns its texture until clearText or eviction destroys it. The key is stored here as well so that
// eviction can find the entry in byKey.
struct TextEntry {
    std::string key;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t stamp = 0;  // the text call that last used it
};

// pixels is the line height asked for, not the point size the font was opened with.
struct FontEntry {
    int pixels = 0;
    TTF_Font* font = nullptr;
    std::uint64_t lastUse = 0;
};

}  // namespace

// Holds the batch, the caches and scratch buffers that are reused between calls to save
// allocations. Each call overwrites the scratch buffers, so nothing in them lasts beyond it.
struct SdlCanvas::Impl {
    SDL_Renderer* renderer = nullptr;
    std::string fontPath;
    // Remembered so that a missing font is tried and logged once, not at every text call.
    bool fontFailed = false;
    float lineSkipPerPoint = 0;  // the font's line spacing per point of size

    std::vector<Vec2> outline;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<int> scratchIndices;
    std::vector<int> triangles;

    std::vector<FontEntry> fonts;
    std::uint64_t fontClock = 0;
    std::uint64_t textStamp = 0;
    // A list, because byKey stores iterators into it and these stay valid when entries are moved
    // or others are erased.
    std::list<TextEntry> lru;  // most recently used first
    std::unordered_map<std::string, std::list<TextEntry>::iterator> byKey;
    std::string key;
    std::vector<ColoredRun> runs;  // the first runCount are the text's being laid out
    std::size_t runCount = 0;
    std::vector<Color> tagStack;

    // Points into lru; the entry cannot be evicted while its text is laid out, because it carries
    // the current stamp.
    struct Piece {
        const TextEntry* entry;
        Color color;
    };
    std::vector<Piece> line;

    // The renderer must still exist at this point, since destroying a renderer frees its textures
    // too.
    ~Impl() {
        clearText();
        for (auto& f : fonts) TTF_CloseFont(f.font);
    }

    void clearText() {
        for (auto& e : lru) SDL_DestroyTexture(e.texture);
        lru.clear();
        byKey.clear();
    }

    // Vertices of the shape being built are numbered from here.
    int base = 0;

    // Lets a shape number its vertices from 0: with 100 vertices already pending, tri(0, 2, 4)
    // stores 100, 102 and 104. No flush may come between beginShape and endShape, or base would be
    // stale.
    void beginShape() { base = static_cast<int>(vertices.size()); }
    // One push_back per index: a range insert of a brace list costs a call and a copy for
    // every triangle, and shapes make thousands of them a frame.
    void tri(int a, int b, int c) {
        indices.push_back(base + a);
        indices.push_back(base + b);
        indices.push_back(base + c);
    }
    // The corners must follow one another around the quad, as it is cut along the diagonal from a
    // to c.
    void quad(int a, int b, int c, int d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    void endShape() {
        // Per-draw overhead dominates on software GL, so shapes go over in large batches.
        if (vertices.size() >= kBatchVertices) flush();
    }
    void flush() {
        if (!indices.empty())
            SDL_RenderGeometry(renderer, nullptr, vertices.data(),
                               static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size()));
        vertices.clear();
        indices.clear();
    }

    // Measures the font once, at 100 points to keep rounding small: a line skip of 117 pixels
    // gives 1.17 per point. Later calls return the stored outcome.
    bool loadMetrics() {
        if (lineSkipPerPoint > 0) return true;
        if (fontFailed) return false;
        if (fontPath.empty()) fontPath = SdlRuntime::fontPath();
        if (!SdlRuntime::ensureCore()) {
            fontFailed = true;
            return false;
        }
        TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 100);
        if (!probe) {
            debugLog("cannot open font " + fontPath + ": " + TTF_GetError() +
                     "; text is not drawn");
            fontFailed = true;
            return false;
        }
        lineSkipPerPoint = static_cast<float>(TTF_FontLineSkip(probe)) / 100.0f;
        TTF_CloseFont(probe);
        if (lineSkipPerPoint <= 0) lineSkipPerPoint = 1.17f;
        return true;
    }

    // A font whose line spacing is the given number of pixels.
    TTF_Font* font(int pixels) {
        if (!loadMetrics()) return nullptr;
        ++fontClock;
        for (auto& f : fonts)
            if (f.pixels == pixels) {
                f.lastUse = fontClock;
                return f.font;
            }
        // With 1.17 pixels per point, a 24 pixel line needs 24 / 1.17 = 20.5, rounded to 21
        // points.
        const int points = std::max(1, static_cast<int>(std::lround(pixels / lineSkipPerPoint)));
        TTF_Font* opened = TTF_OpenFont(fontPath.c_str(), points);
        if (!opened) return nullptr;
        // Eviction comes after the new font has opened, so a failed open costs no cached font.
        if (fonts.size() >= kFontCacheSize) {
            auto oldest = std::min_element(fonts.begin(), fonts.end(),
                                           [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
            TTF_CloseFont(oldest->font);
            fonts.erase(oldest);
        }
        fonts.push_back({pixels, opened, fontClock});
        return opened;
    }

    // The run rendered in white (colour comes from texture modulation, so one texture serves
    // every colour and opacity of the same text).
    const TextEntry* text(std::string_view run, int pixels) {
        // The size and a bar precede the text, as in "24|Score". Digits contain no bar, so two
        // different pairs of size and text cannot share a key.
        key.assign(std::to_string(pixels));
        key.push_back('|');
        key.append(run);
        if (auto it = byKey.find(key); it != byKey.end()) {
            // Moves the entry to the front without copying it; the new stamp protects it from
            // eviction during this text.
            lru.splice(lru.begin(), lru, it->second);
            it->second->stamp = textStamp;
            return &*it->second;
        }
        TTF_Font* f = font(pixels);
        if (!f) return nullptr;
        // SDL_ttf needs a terminated string, which a string_view into a longer text does not
        // provide.
        const std::string owned(run);
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(f, owned.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        const int w = surface->w, h = surface->h;
        SDL_FreeSurface(surface);
        if (!texture) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Runs of the text being laid out stay, even if that briefly overfills the cache.
        while (lru.size() >= kTextCacheSize && lru.back().stamp != textStamp) {
            SDL_DestroyTexture(lru.back().texture);
            // The map entry goes first, because its key is read from the list node that pop_back
            // destroys.
            byKey.erase(lru.back().key);
            lru.pop_back();
        }
        lru.push_front({key, texture, w, h, textStamp});
        byKey.emplace(key, lru.begin());
        return &lru.front();
    }

    int textPixels(float lineHeight) const {
        if (!(lineHeight >= 2.0f)) return 0;  // too small to read; also rejects NaN
        // Rounds and caps the size: 17.6 becomes 18 and 600 becomes 512. Callers take 0 to mean
        // there is nothing to draw.
        return static_cast<int>(std::lround(std::min(lineHeight, float(kMaxTextPixels))));
    }

    // Calls fn(pieces of one line, line index) for each line of the rich text.
    template <class Fn>
    void forEachLine(std::string_view richText, Color base, int pixels, Fn&& fn) {
        // A new stamp releases the textures held for the previous text and marks those of this
        // one.
        ++textStamp;
        runCount = parseColorTags(richText, base, runs, tagStack);
        line.clear();
        int lineIndex = 0;
        for (std::size_t r = 0; r < runCount; ++r) {
            const ColoredRun& run = runs[r];
            std::string_view rest = run.text;
            // Only a newline ends a line, not the end of a run: a red "ab" followed by a blue
            // "c\nd" gives one line with ab and c, then one with d.
            while (true) {
                const std::size_t nl = rest.find('\n');
                const std::string_view piece = rest.substr(0, nl);
                if (!piece.empty())
                    if (const TextEntry* e = text(piece, pixels)) line.push_back({e, run.color});
                if (nl == std::string_view::npos) break;
                // Called for lines without pieces too, so that blank lines keep their slot.
                fn(line, lineIndex++);
                line.clear();
                rest.remove_prefix(nl + 1);
            }
        }
        fn(line, lineIndex);
    }

    static int lineCount(std::string_view richText) {
        return 1 + static_cast<int>(std::count(richText.begin(), richText.end(), '\n'));
    }
};

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::string fontPath)
    : impl_(std::make_unique<Impl>()) {
    impl_->renderer = renderer;
    impl_->fontPath = std::move(fontPath);
    impl_->vertices.reserve(1024);
    impl_->indices.reserve(3072);
}

SdlCanvas::~SdlCanvas() = default;

SDL_Renderer* SdlCanvas::renderer() const {
    return impl_->renderer;
}

// Asks the renderer for its output size in pixels, which can differ from the window's size on
// high-density displays.
int SdlCanvas::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int SdlCanvas::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

void SdlCanvas::clear(Color c) {
    impl_->vertices.clear();  // hidden by the clear anyway
    impl_->indices.clear();
    SDL_SetRenderDrawColor(impl_->renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(impl_->renderer);
    // Geometry without a texture is drawn with this blend mode, so the transparent fringes depend
    // on it.
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
}

void SdlCanvas::fillPolygon(std::span<const Vec2> points, Color color) {
    if (color.a == 0) return;
    Impl& m = *impl_;
    cleanOutline(points, m.outline, true);
    const auto& p = m.outline;
    const std::size_t n = p.size();
    if (n < 3) return;
    const float area = signedArea(p);
    // With almost no area the sign, and so the outward side, would be unreliable.
    if (std::fabs(area) < 1e-4f) return;
    const float orientation = area > 0 ? 1.0f : -1.0f;

    // Vertex 2i is pulled half a pixel inside the edge (full colour), 2i+1 pushed half a pixel
    // outside it (transparent); the strip between them is the soft edge.
    const Color clearColor = color.withAlpha(0);
    m.beginShape();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        const Vec2 e0 = normalized(cur - prev), e1 = normalized(next - cur);
        // The edge turned by a right angle, then flipped by orientation so that it points outward.
        // For an area above zero, the edge (1, 0) gives (0, -1).
        const Vec2 n0 = Vec2{e0.y, -e0.x} * orientation, n1 = Vec2{e1.y, -e1.x} * orientation;
        Vec2 dir = normalized(n0 + n1);
        // The normals cancel where the outline doubles back on itself, so one of them is used
        // alone.
        if (dir == Vec2{}) dir = n1;
        // Lengthens the offset so that both edges move by the full half pixel. At a right angle
        // dot is 0.707 and miter 1.414, which shifts the corner 0.5 along each axis; the limit
        // stops sharp corners at 4.
        const float miter = 1.0f / std::max(dot(dir, n1), 1.0f / kMiterLimit);
        const Vec2 offset = dir * (miter * kFringe);
        m.vertices.push_back(vertex(cur - offset, color));
        m.vertices.push_back(vertex(cur + offset, clearColor));
    }
    const int count = static_cast<int>(n);
    if (isConvex(p, orientation)) {
        // A fan over the inner vertices, which have the even numbers: four corners give (0, 2, 4)
        // and (0, 4, 6).
        for (int i = 1; i + 1 < count; ++i) m.tri(0, 2 * i, 2 * i + 2);
    } else {
        m.triangles.clear();
        // Works on the outline itself; its corner k then maps to inner vertex 2k.
        triangulate(p, orientation, m.scratchIndices, m.triangles);
        for (std::size_t k = 0; k + 2 < m.triangles.size(); k += 3)
            m.tri(2 * m.triangles[k], 2 * m.triangles[k + 1], 2 * m.triangles[k + 2]);
    }
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        m.quad(2 * i, 2 * i + 1, 2 * j + 1, 2 * j);
    }
    m.endShape();
}

void SdlCanvas::fillCircle(Vec2 centre, float radius, Color color) {
    // Written as a negation so that a NaN radius is rejected as well.
    if (!(radius > 0) || color.a == 0) return;
    const int n = circleSegments(radius);
    // Sets an upper bound of 256 on what circleSegments may return.
    Vec2 pts[256];
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        pts[i] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
    fillPolygon(std::span<const Vec2>(pts, static_cast<std::size_t>(n)), color);
}

void SdlCanvas::strokePolyline(std::span<const Vec2> points, float width, Color color,
                               bool closed) {
    if (!(width > 0) || color.a == 0) return;
    Impl& m = *impl_;
    cleanOutline(points, m.outline, closed);
    const auto& p = m.outline;
    const std::size_t n = p.size();
    if (n < 2) return;
    // Closing two points would draw the same segment twice.
    if (n < 3) closed = false;

    // A line thinner than a pixel is drawn one pixel wide and fainter.
    const float half = width * 0.5f;
    // Width 4 gives a core of 1.5 and an outer edge of 2.5 from the centre line. Width 0.5 gives 0
    // and 1, and halves the alpha.
    const float core = std::max(0.0f, half - kFringe);
    const float outer = std::max(half, kFringe) + kFringe;
    const Color solid =
        color.withAlpha(static_cast<std::uint8_t>(std::lround(color.a * std::min(1.0f, width))));
    const Color clearColor = color.withAlpha(0);

    // Per point: 4i left edge (clear), 4i+1 left core, 4i+2 right core, 4i+3 right edge (clear).
    auto segmentNormal = [&](std::size_t a, std::size_t b) {
        // The segment's direction turned by a right angle, giving the left side used in the vertex
        // layout.
        const Vec2 d = normalized(p[b] - p[a]);
        return Vec2{-d.y, d.x};
    };
    m.beginShape();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 dir;
        float miter = 1;
        Vec2 cap{};  // outward along the line at an open end
        if (!closed && i == 0) {
            dir = segmentNormal(0, 1);
            cap = normalized(p[0] - p[1]);
        } else if (!closed && i == n - 1) {
            dir = segmentNormal(n - 2, n - 1);
            cap = normalized(p[n - 1] - p[n - 2]);
        } else {
            const Vec2 n0 = segmentNormal((i + n - 1) % n, i), n1 = segmentNormal(i, (i + 1) % n);
            dir = normalized(n0 + n1);
            if (dir == Vec2{}) dir = n1;
            miter = 1.0f / std::max(dot(dir, n1), 1.0f / kMiterLimit);
        }
        const Vec2 c = p[i];
        // At an open end the solid pair moves back half a pixel and the clear pair forward half a
        // pixel, so the end fades like the sides. Elsewhere cap is zero.
        const Vec2 inCap = cap * (-kFringe), outCap = cap * kFringe;
        m.vertices.push_back(vertex(c + dir * (miter * outer) + outCap, clearColor));
        m.vertices.push_back(vertex(c + dir * (miter * core) + inCap, solid));
        m.vertices.push_back(vertex(c - dir * (miter * core) + inCap, solid));
        m.vertices.push_back(vertex(c - dir * (miter * outer) + outCap, clearColor));
    }
    const int count = static_cast<int>(n);
    const int segments = closed ? count : count - 1;
    for (int s = 0; s < segments; ++s) {
        // The modulo joins the last point to the first on a closed line; an open line stops one
        // segment earlier and never wraps.
        const int a = 4 * s, b = 4 * ((s + 1) % count);
        // Three strips per segment: fade, solid core, fade.
        m.quad(a, a + 1, b + 1, b);
        m.quad(a + 1, a + 2, b + 2, b + 1);
        m.quad(a + 2, a + 3, b + 3, b + 2);
    }
    if (!closed) {
        // The four vertices at each open end form the soft strip across it.
        m.quad(0, 1, 2, 3);
        const int e = 4 * (count - 1);
        m.quad(e, e + 1, e + 2, e + 3);
    }
    m.endShape();
}

void SdlCanvas::drawText(std::string_view richText, Vec2 anchor, float lineHeight,
                         Color defaultColor, TextAlign align, float opacity) {
    Impl& m = *impl_;
    const int pixels = m.textPixels(lineHeight);
    if (pixels == 0 || richText.empty() || !(opacity > 0)) return;
    m.flush();  // shapes drawn before the text stay under it
    const int lines = Impl::lineCount(richText);
    // The anchor is the vertical middle of the block: two lines of 20 pixels around y = 100 start
    // at 80 and 100.
    const float top = anchor.y - 0.5f * static_cast<float>(lines * pixels);
    m.forEachLine(
        richText, defaultColor, pixels, [&](const std::vector<Impl::Piece>& pieces, int index) {
            // The whole line is measured first, because centre and right alignment need its width
            // before the first piece is placed.
            int total = 0;
            for (const auto& piece : pieces) total += piece.entry->w;
            float x = anchor.x;
            if (align == TextAlign::Center) x -= 0.5f * static_cast<float>(total);
            if (align == TextAlign::Right) x -= static_cast<float>(total);
            const float slot = top + static_cast<float>(index * pixels);
            // Whole pixels keep the glyphs as crisp as the font rasteriser made them.
            int px = static_cast<int>(std::lround(x));
            for (const auto& piece : pieces) {
                const int alpha =
                    static_cast<int>(std::lround(piece.color.a * std::min(opacity, 1.0f)));
                if (alpha > 0) {
                    // Set before every copy, since pieces of different colours can share one
                    // texture.
                    SDL_SetTextureColorMod(piece.entry->texture, piece.color.r, piece.color.g,
                                           piece.color.b);
                    SDL_SetTextureAlphaMod(piece.entry->texture, static_cast<std::uint8_t>(alpha));
                    // The texture's height can differ from the line height, so it is centred in
                    // its slot.
                    const int py = static_cast<int>(
                        std::lround(slot + 0.5f * static_cast<float>(pixels - piece.entry->h)));
                    const SDL_Rect dst{px, py, piece.entry->w, piece.entry->h};
                    SDL_RenderCopy(m.renderer, piece.entry->texture, nullptr, &dst);
                }
                // An invisible piece still takes up its width, so the others keep their places.
                px += piece.entry->w;
            }
        });
}

// Uses the same layout and cached textures as drawText, so the width matches what is drawn and a
// later draw can reuse them. Pending shapes are left alone.
Vec2 SdlCanvas::measureText(std::string_view richText, float lineHeight) {
    Impl& m = *impl_;
    const int pixels = m.textPixels(lineHeight);
    if (pixels == 0 || richText.empty()) return {};
    int widest = 0;
    m.forEachLine(richText, Color{}, pixels, [&](const std::vector<Impl::Piece>& pieces, int) {
        int total = 0;
        for (const auto& piece : pieces) total += piece.entry->w;
        widest = std::max(widest, total);
    });
    return {static_cast<float>(widest), static_cast<float>(Impl::lineCount(richText) * pixels)};
}

void SdlCanvas::flush() {
    impl_->flush();
}

// Fonts stay open; the textures are rendered again when their text is next used.
void SdlCanvas::clearTextCache() {
    impl_->clearText();
}

}  // namespace hm
