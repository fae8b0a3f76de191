/*
 * Paints small scenes to PNG files, loads them back and compares single pixels with the expected
 * colours, then drives a real window with made-up SDL events and checks the input the game would
 * read. Painter tests build objects in a World, paint goes through renderToPng and IMG_Load to an
 * Image, and looksLike judges the pixel found at a world position. Window tests push events into
 * SDL's global queue, and frame then pumps, reads and clears in the order the game loop does. That
 * queue is shared by the whole process, so the fixture empties it before each test.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_recorder.hpp"
#include "platform/canvas.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {
using test::Seen;

namespace fs = std::filesystem;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// ---------------------------------------------------------------------------------------------
// Painting into an image

class TempDir {
  public:
    // The process id keeps parallel test runs apart, and the counter keeps directories apart
    // within one run.
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("hexmachina-render-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
        fs::create_directories(path_);
    }
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path file(const std::string& name) const { return path_ / name; }

  private:
    static inline int next_ = 0;
    fs::path path_;
};

// Passed to the painter by paint, so a pixel of this colour means that nothing was drawn there.
constexpr Color kBackground{0, 0, 0, 255};
constexpr int kSize = 200;

// A 200 x 200 view of the square from (-2, -2) to (2, 2): 50 pixels per unit.
Camera testCamera() {
    Camera c;
    c.position = {0, 0, -10};
    c.halfHeight = 2;
    c.screenWidth = kSize;
    c.screenHeight = kSize;
    return c;
}

// The surface holds four bytes per pixel in the order r, g, b, a, which at relies on. The camera
// must be the one the frame was drawn with, or atWorld looks at the wrong pixel.
struct Image {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{nullptr, &SDL_FreeSurface};
    Camera camera;

    Color at(int x, int y) const {
        // Rows are stepped by pitch, the length of a row in bytes, because SDL may pad rows beyond
        // width * 4. There is no range check, so x and y must lie inside the picture.
        const auto* p =
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    Color atWorld(Vec2 w) const {
        // Flooring picks the pixel that contains the point: with testCamera, world x = 0.93 is
        // screen x = 100 + 46.5 = 146.5, so column 146 is read.
        const Vec2 s = camera.worldToScreen(w);
        return at(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
    }
};

Image paint(World& world, const TempDir& dir) {
    Image image;
    image.camera = testCamera();
    const fs::path file = dir.file("frame.png");
    std::string error;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and this function has
    // to return an Image.
    EXPECT_TRUE(
        renderToPng(world.scene(), image.camera, kSize, kSize, file.string(), &error, kBackground))
        << error;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    if (loaded) {
        // RGBA32 is SDL's name for r, g, b, a in byte order on either endianness, so at can index
        // the bytes whatever format the PNG was loaded in. The conversion makes a new surface,
        // hence the loaded one is freed separately.
        image.surface.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
    }
    return image;
}

// Each channel may differ by the tolerance on its own, and alpha is not compared. With the default
// of 8, a blend that lands on 127 still matches 128.
bool near(Color a, Color b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult looksLike(Color actual, Color expected) {
    if (near(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel is (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
           << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ")";
}

// The defaults give a red unit square, and a test names just the fields it varies. Designated
// initializers must follow the order of declaration, so moving a field can break the callers.
struct SpriteSpec {
    std::string sprite = "square";
    Color color = kRed;
    Vec2 size{1, 1};
    std::string layer = "Default";
    int order = 0;
    float opacity = 1;
    bool flipX = false;
    bool shown = true;
};

GameObject& addSprite(World& world, const SpriteSpec& shape, Vec3 position = {}, float rotation = 0,
                      GameObject* parent = nullptr) {
    // The spec is captured by copy, so the template does not depend on the caller's temporary,
    // which ends with the calling statement.
    Template t{"sprite", [shape](GameObject& root) {
                   auto& s = root.add<SpriteRenderer>();
                   s.sprite = shape.sprite;
                   s.color = shape.color;
                   s.size = shape.size;
                   s.layer = shape.layer;
                   s.order = shape.order;
                   s.opacity = shape.opacity;
                   s.flipX = shape.flipX;
                   s.setEnabled(shape.shown);
               }};
    return world.scene().instantiate(t, position, rotation, parent);
}

// The point is given in the sprite's unrotated frame. It becomes a world position when
// expectProbes turns it.
struct Probe {
    Vec2 world;
    bool filled;
};

// Probes in the sprite's own frame, carried into the world by the object's rotation.
void expectProbes(const Image& image, const std::vector<Probe>& probes, float rotation,
                  Color color) {
    for (const Probe& p : probes) {
        // The turn is about the world origin, so this works for sprites placed there. At 90
        // degrees the local point (0.6, 0.2) is looked up at (-0.2, 0.6).
        const Vec2 w = rotate(p.world, rotation);
        EXPECT_TRUE(looksLike(image.atWorld(w), p.filled ? color : kBackground))
            << "at local (" << p.world.x << ", " << p.world.y << ") rotated " << rotation;
    }
}

// Angles run counter-clockwise from +x, so polar(90, 1) is (0, 1) and polar(60, 0.93) is about
// (0.465, 0.805).
Vec2 polar(float degrees, float radius) {
    return rotate({radius, 0}, degrees);
}

// The radius 0.93 lies between the inradius 0.866 and the circumradius 1, so it is inside towards
// a corner and outside towards the middle of a side. A hexagon turned by 30 degrees would swap the
// two and fail.
TEST(Painter, HexagonIsFlatToppedWithCircumradiusHalfItsSize) {
    World world;
    TempDir dir;
    addSprite(world, {.sprite = "hexagon", .size = {2, 2}});
    const Image image = paint(world, dir);
    expectProbes(image,
                 {{{0, 0}, true},
                  {{0.93f, 0}, true},         // towards a corner, past the inradius
                  {{0, 0.8f}, true},          // inside the top side
                  {{0, 0.93f}, false},        // beyond the top side (inradius 0.866)
                  {polar(60, 0.93f), true},   // towards the next corner
                  {polar(30, 0.93f), false},  // beyond the side between them
                  {{1.1f, 0}, false},
                  {{-1.1f, 0}, false}},
                 0, kRed);
}

// The probes describe the shape before rotation but after mirroring, since expectProbes applies
// the rotation and knows nothing of flipX.
struct OrientationCase {
    const char* name;
    std::string sprite;
    float rotation;
    bool flipX;
    std::vector<Probe> probes;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it, a failing case would be printed as raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteOrientation : public ::testing::TestWithParam<OrientationCase> {};

// The same probe list serves several rotations of a sprite, so a case fails if the painter turns
// the wrong way or not at all.
TEST_P(SpriteOrientation, ShapeTurnsAndMirrorsWithItsObject) {
    const auto& c = GetParam();
    World world;
    TempDir dir;
    addSprite(world, {.sprite = c.sprite, .size = {2, 2}, .flipX = c.flipX}, {}, c.rotation);
    expectProbes(paint(world, dir), c.probes, c.rotation, kRed);
}

// Arrow of size 2: head over y in [0, 1] (half-width 1 - y), shaft 0.4 wide below it.
const std::vector<Probe> kArrowProbes = {{{0.6f, 0.2f}, true},    {{0, 0.9f}, true},
                                         {{0, -0.8f}, true},      {{0.6f, -0.5f}, false},
                                         {{-0.6f, -0.5f}, false}, {{0.6f, 0.6f}, false}};
// Arc of radius 1 leaving a gap towards +y; the head's barbs reach 0.38 off the arc where it
// ends, the band only 0.12.
// The clockwise head runs from 150 degrees towards 118, the counter-clockwise one from 30 to 62.
const std::vector<Probe> kClockwiseProbes = {{polar(142, 1.2f), true}, {polar(38, 1.2f), false},
                                             {polar(90, 1), false},    {polar(270, 1), true},
                                             {polar(210, 1), true},    {{0, 0}, false}};
// The clockwise set mirrored in the y axis, where an angle a becomes 180 - a: 142 swaps with 38,
// 210 becomes 330, and 90 and 270 stay. Radius 1.2 is beyond the band's edge at 1.12 but within
// the barbs' 1.38, so these two probes tell at which end the head sits.
const std::vector<Probe> kCounterClockwiseProbes = {
    {polar(142, 1.2f), false}, {polar(38, 1.2f), true}, {polar(90, 1), false},
    {polar(270, 1), true},     {polar(330, 1), true},   {{0, 0}, false}};
// Piece on a hexagon of circumradius 1: between y = 0.426 and 0.866 on the top side.
const std::vector<Probe> kPieceProbes = {{{0, 0.65f}, true},   {{0.35f, 0.8f}, true},
                                         {{0, 0.3f}, false},   {{0, 0.95f}, false},
                                         {{0, -0.65f}, false}, {polar(150, 0.75f), false}};

// A positive rotation is counter-clockwise while the sides are counted clockwise from the top. A
// turn of 60 degrees therefore brings the piece to the sixth side, and 180 to the fourth. The
// mirrored clockwise arrow must pass the counter-clockwise probes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteOrientation,
    ::testing::Values(
        OrientationCase{"ArrowPointsUp", "arrow", 0, false, kArrowProbes},
        OrientationCase{"ArrowTurnedLeft", "arrow", 90, false, kArrowProbes},
        OrientationCase{"ArrowTurnedDown", "arrow", 180, false, kArrowProbes},
        OrientationCase{"Clockwise", "arcArrowCW", 0, false, kClockwiseProbes},
        OrientationCase{"ClockwiseTurned", "arcArrowCW", 120, false, kClockwiseProbes},
        OrientationCase{"CounterClockwise", "arcArrowCCW", 0, false, kCounterClockwiseProbes},
        OrientationCase{"MirroredClockwiseTurnsTheOtherWay", "arcArrowCW", 0, true,
                        kCounterClockwiseProbes},
        OrientationCase{"PieceOnTopSide", "piece", 0, false, kPieceProbes},
        OrientationCase{"PieceOnSixthSide", "piece", 60, false, kPieceProbes},
        OrientationCase{"PieceOnFourthSide", "piece", 180, false, kPieceProbes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Painter, MeterLightsAsManyOfItsSixCellsAsItsNameSays) {
    // None, some and all cells lit, so both ends of the range are covered.
    for (int lit : {0, 2, 6}) {
        World world;
        TempDir dir;
        addSprite(world, {.sprite = "meter" + std::to_string(lit), .size = {3.6f, 0.4f}});
        const Image image = paint(world, dir);
        // Cells 0.517 wide with gaps of 0.1, from x = -1.8.
        for (int i = 0; i < 6; ++i) {
            // The first centre is half a cell from the left edge, and the step is a cell plus a
            // gap, 0.5167 + 0.1. The last centre is -1.8 + 0.2583 + 5 * 0.6167 = 1.54, and half a
            // cell further is the right edge at 1.8.
            const Vec2 centre{-1.8f + 0.2583f + static_cast<float>(i) * 0.6167f, 0};
            // An unlit cell is still drawn, at about a quarter of the sprite's colour: 255 / 4 is
            // close to 64.
            const Color expected = i < lit ? kRed : Color{64, 0, 0, 255};
            EXPECT_TRUE(looksLike(image.atWorld(centre), expected))
                << "meter" << lit << " cell " << i;
            // The meter is 0.4 high, so it ends 0.2 above its centre line and 0.3 is clear of it.
            EXPECT_TRUE(looksLike(image.atWorld(centre + Vec2{0, 0.3f}), kBackground));
        }
    }
}

// "First" and "second" are the order of creation, which decides when layer and order are both
// equal.
struct LayeringCase {
    const char* name;
    std::string firstLayer;
    int firstOrder;
    std::string secondLayer;
    int secondOrder;
    bool firstOnTop;
};
void PrintTo(const LayeringCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawOrder : public ::testing::TestWithParam<LayeringCase> {};

// Both sprites have the same size and place, so the centre pixel shows whichever was painted last:
// green for the first, white for the second.
TEST_P(DrawOrder, LaterLayerThenHigherOrderThenLaterCreationCovers) {
    const auto& c = GetParam();
    World world;
    TempDir dir;
    addSprite(world, {.color = kGreen, .layer = c.firstLayer, .order = c.firstOrder});
    addSprite(world, {.color = kWhite, .layer = c.secondLayer, .order = c.secondOrder});
    EXPECT_TRUE(looksLike(paint(world, dir).atWorld({0, 0}), c.firstOnTop ? kGreen : kWhite));
}

// Most cases set the order, or the order of creation, against the layer, so that the layer has to
// win: ModuleLayer at 0 covers Default at 5, and UI at -3 covers TopLayer at 100. An unknown name
// counts as Default and so falls below Board even when created later; "moduleLayer" is such a name
// because case matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrder,
    ::testing::Values(
        LayeringCase{"ModuleLayerOverDefault", "ModuleLayer", 0, "Default", 5, true},
        LayeringCase{"TopLayerOverModuleLayer", "ModuleLayer", 9, "TopLayer", 0, false},
        LayeringCase{"UiOverEverything", "UI", -3, "TopLayer", 100, true},
        LayeringCase{"BackgroundUnderDefault", "Background", 50, "Default", 0, false},
        LayeringCase{"UnknownLayerDrawsAsDefault", "Board", 0, "NoSuchLayer", 0, true},
        LayeringCase{"LayerNamesAreCaseSensitive", "moduleLayer", 0, "Board", 0, false},
        LayeringCase{"HigherOrderWithinLayer", "Board", 2, "Board", 1, true},
        LayeringCase{"LaterCreatedOnTie", "Board", 1, "Board", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Hide { SpriteHidden, ObjectInactive, ParentInactive, ZeroOpacity, TransparentColour };

// Supplies the test name suffix, which GoogleTest requires to be unique and made of letters,
// digits or underscores.
std::string hideName(Hide h) {
    switch (h) {
        case Hide::SpriteHidden:
            return "SpriteHidden";
        case Hide::ObjectInactive:
            return "ObjectInactive";
        case Hide::ParentInactive:
            return "ParentInactive";
        case Hide::ZeroOpacity:
            return "ZeroOpacity";
        case Hide::TransparentColour:
            return "TransparentColour";
    }
    // Reached just for a value outside the enumerators. With no default label above, compilers can
    // warn when a new enumerator has no case.
    return "Unknown";
}

class HiddenSprite : public ::testing::TestWithParam<Hide> {};

TEST_P(HiddenSprite, DrawsNothing) {
    World world;
    TempDir dir;
    // At 3 x 3 the sprite reaches 1.5 from the centre, so all three points probed below would be
    // red if it were drawn.
    SpriteSpec shape{.size = {3, 3}};
    if (GetParam() == Hide::SpriteHidden) shape.shown = false;
    if (GetParam() == Hide::ZeroOpacity) shape.opacity = 0;
    if (GetParam() == Hide::TransparentColour) shape.color = kRed.withAlpha(0);
    GameObject* parent = nullptr;
    // Stays null in the other cases, which then create the sprite without a parent.
    if (GetParam() == Hide::ParentInactive)
        parent = &world.scene().instantiate(Template{"parent", [](GameObject&) {}});
    GameObject& obj = addSprite(world, shape, {}, 0, parent);
    if (GetParam() == Hide::ObjectInactive) obj.setActive(false);
    // Switched off after the child exists and while the child itself is still active, so the
    // painter has to take the ancestor's state into account.
    if (parent) parent->setActive(false);
    const Image image = paint(world, dir);
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 1}, Vec2{-1, 0.5f}})
        EXPECT_TRUE(looksLike(image.atWorld(p), kBackground));
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenSprite,
                         ::testing::Values(Hide::SpriteHidden, Hide::ObjectInactive,
                                           Hide::ParentInactive, Hide::ZeroOpacity,
                                           Hide::TransparentColour),
                         [](const auto& info) { return hideName(info.param); });

TEST(Painter, OpacityBlendsOverWhatIsBehind) {
    World world;
    TempDir dir;
    addSprite(world, {.color = kWhite, .size = {3, 3}});
    addSprite(world, {.color = {0, 0, 255, 255}, .opacity = 0.5f});
    const Image image = paint(world, dir);
    // Half of white and half of blue: red and green come to 255 * 0.5 = 127.5, while blue is full
    // in both.
    EXPECT_TRUE(looksLike(image.atWorld({0, 0}), {128, 128, 255, 255}));
    // Outside the blue unit square but inside the white one, which reaches 1.5, so the backdrop
    // must be unchanged here.
    EXPECT_TRUE(looksLike(image.atWorld({1.2f, 1.2f}), kWhite));
}

TEST(Painter, UnknownSpriteIsMagenta) {
    World world;
    TempDir dir;
    addSprite(world, {.sprite = "hexagonn", .color = kWhite});
    // The white asked for is ignored in favour of magenta. The point (0.4, 0.4) is near the corner
    // of the unit square, 0.57 from the centre, so a hexagon of that size would not cover it.
    EXPECT_TRUE(looksLike(paint(world, dir).atWorld({0.4f, 0.4f}), {255, 0, 255, 255}));
}

TEST(Painter, LineLiesAlongItsPointsInTheObjectFrame) {
    World world;
    TempDir dir;
    // The parent turns the line's frame a quarter turn: local (1, 0) is world (0, 1).
    GameObject& parent =
        world.scene().instantiate(Template{"p", [](GameObject&) {}}, {0.2f, 0, 0}, 90);
    Template t{"line", [](GameObject& root) {
                   auto& l = root.add<LineRenderer>();
                   l.points = {Vec3{-1.5f, 1, 0}, Vec3{1.5f, -1, 0}};
                   l.width = 0.12f;
                   l.color = kGreen;
               }};
    // Position and rotation are world values although a parent is given: worldOf below applies one
    // quarter turn and one shift of 0.2, not the parent's and the child's added up.
    world.scene().instantiate(t, {0.2f, 0, 0}, 90, &parent);
    const Image image = paint(world, dir);
    auto worldOf = [](Vec2 local) { return rotate(local, 90) + Vec2{0.2f, 0}; };
    for (float u : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        // Walks from the first point at u = 0 to the second at u = 1; u = 0.5 is the local origin.
        const Vec2 onLine = Vec2{-1.5f, 1} + Vec2{3, -2} * u;
        EXPECT_TRUE(looksLike(image.atWorld(worldOf(onLine)), kGreen)) << "at " << u;
        // (2, 3) is perpendicular to the line's direction (3, -2) and has length sqrt(13), so this
        // steps 0.3 sideways, well beyond the half-width of 0.06.
        const Vec2 side = onLine + Vec2{2, 3} * (0.3f / std::sqrt(13.0f));
        EXPECT_TRUE(looksLike(image.atWorld(worldOf(side)), kBackground)) << "beside " << u;
    }
    // The same line carried on to u = 1.1. In the world this is (1.4, 1.8), still inside the view,
    // so background here means the line really ended.
    EXPECT_TRUE(looksLike(image.atWorld(worldOf({1.8f, -1.2f})), kBackground))
        << "the line stops at its end point";
}

// Text tests search the whole frame because where a glyph's strokes fall depends on the font. The
// search stops at the first match.
bool anyPixel(const Image& image, bool (*test)(Color)) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (test(image.at(x, y))) return true;
    return false;
}

// Smoothed glyph edges blend into the black background and may fall below 150, so it is the solid
// parts of a stroke that count.
bool greenish(Color c) {
    return c.g > 150 && c.r < 60 && c.b < 60;
}
bool reddish(Color c) {
    return c.r > 150 && c.g < 60 && c.b < 60;
}
bool lit(Color c) {
    // A tighter tolerance than looksLike uses, so that even faint text is noticed.
    return !near(c, kBackground, 3);
}

TEST(Painter, TextLabelTagsRecolourTheGlyphsAfterThem) {
    World world;
    TempDir dir;
    Template t{"label", [](GameObject& root) {
                   auto& l = root.add<TextLabel>();
                   // The tag is never closed, so it holds to the end of the text and none of the
                   // label's own red may show.
                   l.text = "<color=#00FF00>MMMM";
                   l.color = kRed;
                   l.height = 0.8f;
               }};
    world.scene().instantiate(t);
    const Image image = paint(world, dir);
    EXPECT_TRUE(anyPixel(image, greenish));
    EXPECT_FALSE(anyPixel(image, reddish));
}

TEST(Painter, TextOpacityFadesTaggedRunsToo) {
    World world;
    TempDir dir;
    Template t{"label", [](GameObject& root) {
                   auto& l = root.add<TextLabel>();
                   l.text = "<color=#00FF00>MMMM";
                   l.height = 0.8f;
                   l.opacity = 0.3f;
               }};
    world.scene().instantiate(t);
    const Image image = paint(world, dir);
    // The maximum finds the solid inside of a stroke, as smoothed edges are darker. At opacity 0.3
    // it should be near 76, where an unfaded tag would give 255.
    int brightest = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) brightest = std::max<int>(brightest, image.at(x, y).g);
    EXPECT_NEAR(brightest, 0.3 * 255, 12);
}

TEST(Painter, TextLabelWithNoOpacityDrawsNothing) {
    World world;
    TempDir dir;
    Template t{"label", [](GameObject& root) {
                   auto& l = root.add<TextLabel>();
                   // One run coloured by its tag and one by the label, so zero opacity has to hide
                   // both.
                   l.text = "<color=#00FF00>MM</color>MM";
                   l.color = kRed;
                   l.height = 0.8f;
                   l.opacity = 0;
               }};
    world.scene().instantiate(t);
    EXPECT_FALSE(anyPixel(paint(world, dir), lit));
}

TEST(Painter, RenderToPngReportsAnUnwritablePath) {
    World world;
    std::string error;
    // The directory does not exist, so writing must fail, and the message has to name the path for
    // the user to act on it.
    EXPECT_FALSE(renderToPng(world.scene(), testCamera(), 16, 16,
                             "/nonexistent-dir/hexmachina/frame.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/hexmachina/frame.png"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
// Window input, on SDL's display-less video driver

class WindowInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the window is opened, because SDL chooses its video driver when video
        // starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        WindowOptions options;
        options.width = 240;
        options.height = 360;
        options.vsync = false;
        auto opened = SdlWindow::open(options);
        // Skipping in SetUp also skips the test body, so the tests can use window_ without
        // checking it for null.
        if (!opened) GTEST_SKIP() << "no window on this machine: " << opened.error();
        window_ = std::move(opened).value();
        // Opening a window can itself raise events. Pumping first brings them into the queue so
        // that the flush removes them, and the first frame sees just what the test pushed.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // SDL copies the event into its queue, so the local may go out of scope. SDL_PushEvent returns
    // 1 when queued, 0 when filtered out and a negative number on error.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // For button events, with x and y in window pixels. SDL marks the mouse events it makes from
    // touches by setting which to SDL_TOUCH_MOUSEID.
    static void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // Finger positions are fractions of the window, not pixels: (0.5, 0.25) in this 240 x 360
    // window is (120, 90).
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void key(SDL_Keycode sym, bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }

    // One frame as the loop runs it: events in, the game reads, edges cleared.
    Seen frame(long long index) {
        EXPECT_TRUE(window_->pumpEvents(input_));
        // The values are, in order, frame index, went down, is down, went up, return went down and
        // position. The copy has to be taken before clearEdges, or the edges would be lost.
        const Seen seen{index,
                        input_.pointerWentDown,
                        input_.pointerIsDown,
                        input_.pointerWentUp,
                        input_.returnWentDown,
                        input_.pointerScreen};
        input_.clearEdges();
        return seen;
    }

    std::unique_ptr<SdlWindow> window_;
    // Kept from frame to frame: the held state and the position outlast clearEdges.
    Input input_;
};

TEST_F(WindowInput, AQuickClickStillGivesEachEdgeItsOwnFrame) {
    // Press and release are both queued before the first frame. The window has to hold the release
    // back, with its position, so frame 0 still reports (30, 40) and the game never misses the
    // press.
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, 31, 42);
    EXPECT_EQ(frame(0), (Seen{0, true, true, false, false, {30, 40}}));
    EXPECT_EQ(frame(1), (Seen{1, false, false, true, false, {31, 42}}));
    EXPECT_EQ(frame(2), (Seen{2, false, false, false, false, {31, 42}}));
}

TEST_F(WindowInput, FirstFingerDrivesThePointerAndTheMouseWaits) {
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    mouse(SDL_MOUSEBUTTONDOWN, 5, 5);       // ignored while the finger holds the pointer
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger too
    EXPECT_EQ(frame(0), (Seen{0, true, true, false, false, {120, 90}}));
    // Finger 7 holds the pointer, so this motion is dropped and frame 1 shows finger 7 at (0.25 *
    // 240, 0.5 * 360) = (60, 180). The mouse release below must not let go of the pointer either.
    finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    mouse(SDL_MOUSEBUTTONUP, 5, 5);
    EXPECT_EQ(frame(1), (Seen{1, false, true, false, false, {60, 180}}));
    finger(SDL_FINGERUP, 7, 0.25f, 0.75f);
    EXPECT_EQ(frame(2), (Seen{2, false, false, true, false, {60, 270}}));
}

TEST_F(WindowInput, MouseCopiesOfTouchesAreIgnored) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    // The position stays at its initial (0, 0) too, so the copy is dropped whole and not just its
    // button.
    EXPECT_EQ(frame(0), (Seen{0, false, false, false, false, {0, 0}}));
}

TEST_F(WindowInput, ReturnKeyPressCountsOnceAndCloseEndsTheLoop) {
    key(SDLK_RETURN, false);
    EXPECT_TRUE(frame(0).returnDown);
    key(SDLK_RETURN, true);  // held: the keyboard repeats, the game should not
    EXPECT_FALSE(frame(1).returnDown);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Calls pumpEvents directly because frame expects it to return true.
    EXPECT_FALSE(window_->pumpEvents(input_));
}

TEST_F(WindowInput, PresentFitsTheCameraToTheWindowAndScreenshotsWhatItDrew) {
    World world;
    TempDir dir;
    addSprite(world, {.color = kGreen, .size = {1, 1}});
    Camera camera = testCamera();
    const fs::path file = dir.file("shot.png");
    // Asked for before present, which draws the frame and saves it; the error is therefore checked
    // after present.
    window_->screenshot(file.string());
    window_->present(world.scene(), camera);
    EXPECT_EQ(camera.screenWidth, 240);
    EXPECT_EQ(camera.screenHeight, 360);
    ASSERT_EQ(window_->screenshotError(), "");
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(IMG_Load(file.c_str()),
                                                                  &SDL_FreeSurface);
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    Image image;
    image.surface.reset(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_RGBA32, 0));
    // present changed the camera's screen size from 200 x 200 to the window's, and atWorld needs
    // those new values to find the right pixel.
    image.camera = camera;
    EXPECT_TRUE(looksLike(image.atWorld({0, 0}), kGreen));
    // The square ends at 0.5, so this point shows the backdrop, which is the default one since
    // present is given no colour.
    EXPECT_TRUE(looksLike(image.atWorld({0.8f, 0}), kDefaultBackground));
}

}  // namespace
}  // namespace hm
