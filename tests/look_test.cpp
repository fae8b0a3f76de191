#include "presentation/look.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/game_session.hpp"
#include "scene/palette.hpp"

namespace hm {
namespace {

// ---------------------------------------------------------------------------------------------
// Colour science: sRGB to linear light, the dichromat simulations of Machado, Oliveira and
// Fernandes (2009) at severity 1.0 applied in linear RGB, CIELAB (D65) and CIEDE2000.

using Mat = std::array<std::array<double, 3>, 3>;
using Vec = std::array<double, 3>;

struct Vision {
    const char* name;
    Mat m;
};

const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double toLinear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Vec lab(Color c, const Mat& m) {
    const Vec rgb{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    Vec l{};
    for (int i = 0; i < 3; ++i)
        l[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deg(double r) {
    return r * 180.0 / 3.14159265358979323846;
}
double rad(double d) {
    return d * 3.14159265358979323846 / 180.0;
}

double deltaE2000(const Vec& p, const Vec& q) {
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cb7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cb7 / (cb7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dL = q[0] - p[0], dC = c2p - c1p;
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lb = (p[0] + q[0]) / 2, cbp = (c1p + c2p) / 2;
    double hb = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hb = (h1 + h2) / 2;
        else
            hb = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hb - 30)) + 0.24 * std::cos(rad(2 * hb)) +
                     0.32 * std::cos(rad(3 * hb + 6)) - 0.20 * std::cos(rad(4 * hb - 63));
    const double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    const double cbp7 = std::pow(cbp, 7);
    const double rc = 2 * std::sqrt(cbp7 / (cbp7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lb - 50, 2) / std::sqrt(20 + std::pow(lb - 50, 2));
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t;
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

double distance(Color a, Color b, const Vision& v) {
    return deltaE2000(lab(a, v.m), lab(b, v.m));
}

TEST(ColourScience, DeltaE2000MatchesPublishedTestPairs) {
    // From Sharma, Wu and Dalal (2005), the reference data for CIEDE2000 implementations.
    struct Pair {
        Vec a, b;
        double expected;
    };
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Pair& p : pairs) EXPECT_NEAR(deltaE2000(p.a, p.b), p.expected, 1e-4);
}

// Each simulation collapses the pair its deficiency is known to confuse, which normal vision
// tells apart easily; the standard look's PushPull and Mover are such a pair for deuteranopes,
// which is why the colour-blind look exists.
TEST(ColourScience, EachSimulationConfusesWhatItsDeficiencyConfuses) {
    struct Case {
        int vision;
        Color a, b;
    };
    const Case cases[] = {
        {1, {0, 110, 255, 255}, {150, 0, 255, 255}},
        {2, {200, 60, 40, 255}, {110, 120, 40, 255}},
        {2, palette::kPushPull, palette::kMover},
        {3, {60, 150, 220, 255}, {80, 180, 120, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_GT(distance(c.a, c.b, kVisions[0]), 20);
        EXPECT_LT(distance(c.a, c.b, kVisions[c.vision]), 10) << kVisions[c.vision].name;
    }
}

// ---------------------------------------------------------------------------------------------
// The colour-blind look's piece colours: every pair a player must tell apart stays at least
// dE2000 10 apart under each simulated deficiency and normal vision. 10 is about the step
// between colours that read as different names rather than shades of one (1 is a just
// noticeable difference, about 5 is obvious side by side): pieces are told apart across the
// board, not only when touching.

struct Named {
    const char* name;
    Color colour;
};

namespace cb = palette::colourBlind;

// Whatever fills a cell: side by side on the board, any two of them must differ.
const Named kFills[] = {
    {"cell", cb::kCell},           {"blocked", cb::kBlocked},   {"generator", cb::kGenerator},
    {"collector", cb::kCollector}, {"PushPull", cb::kPushPull}, {"Mover", cb::kMover},
    {"Rotator", cb::kRotator},     {"Spinner", cb::kSpinner},   {"Switcher", cb::kSwitcher},
    {"Combiner", cb::kCombiner},   {"block", cb::kBlockBody},
};

// Marks against what they are drawn on or confused with.
const std::pair<Named, Named> kMarks[] = {
    {{"selection", cb::kSelection}, {"error", cb::kError}},
    {{"selection", cb::kSelection}, {"cell", cb::kCell}},
    {{"selection", cb::kSelection}, {"block", cb::kBlockBody}},
    {{"error", cb::kError}, {"cell", cb::kCell}},
    {{"error", cb::kError}, {"block", cb::kBlockBody}},
    {{"generator piece", cb::kGeneratorPiece}, {"generator", cb::kGenerator}},
    {{"collector piece", cb::kCollectorPiece}, {"collector", cb::kCollector}},
    {{"block piece", cb::kBlockPiece}, {"block", cb::kBlockBody}},
    {{"generator piece", cb::kGeneratorPiece}, {"collector piece", cb::kCollectorPiece}},
    {{"block piece", cb::kBlockPiece}, {"collector piece", cb::kCollectorPiece}},
    {{"block piece", cb::kBlockPiece}, {"generator piece", cb::kGeneratorPiece}},
    {{"error mark", cb::kErrorMark}, {"error", cb::kError}},
};

constexpr double kMinimum = 10;

TEST(ColourBlindLook, EveryPairOfPieceColoursStaysDistinctUnderEachDeficiency) {
    std::vector<std::pair<Named, Named>> pairs(std::begin(kMarks), std::end(kMarks));
    for (std::size_t i = 0; i < std::size(kFills); ++i)
        for (std::size_t j = i + 1; j < std::size(kFills); ++j)
            pairs.push_back({kFills[i], kFills[j]});
    double worst = 1e9;
    for (const auto& [a, b] : pairs)
        for (const Vision& v : kVisions) {
            const double d = distance(a.colour, b.colour, v);
            worst = std::min(worst, d);
            EXPECT_GE(d, kMinimum) << a.name << " / " << b.name << " under " << v.name;
        }
    std::cout << pairs.size() << " pairs, smallest dE2000 " << worst << "\n";
}

// ---------------------------------------------------------------------------------------------
// Switching the look

struct Board {
    explicit Board(MemorySettingsStore& store) : session(HEXMACHINA_SOURCE_DATA_DIR, &store) {
        EXPECT_TRUE(session.openLevel(47));
        session.step();
    }
    GameObject& module() { return *session.scene().findWithTag(board::kTagUnit); }
    Color body() { return module().get<SpriteRenderer>()->color; }
    // The error highlight's cross, found whether or not the highlight is showing.
    SpriteRenderer* errorCross() {
        for (GameObject* o : session.scene().objects())
            if (o->name() == "errorCross" && o->parent() && o->parent()->parent() == &module())
                return o->get<SpriteRenderer>();
        return nullptr;
    }
    void setColourBlind(int on) {
        session.scene().send(*session.scene().find("Look"), "SetColourBlind", Arg(on));
    }
    GameSession session;
};

TEST(ColourBlindLook, SwitchesPiecesOnTheBoardAndIsRemembered) {
    MemorySettingsStore store;
    {
        Board b(store);
        EXPECT_EQ(b.body(), palette::kPushPull);
        ASSERT_NE(b.errorCross(), nullptr);
        EXPECT_FALSE(b.errorCross()->enabled());
        b.setColourBlind(1);
        EXPECT_EQ(b.body(), cb::kPushPull);
        EXPECT_TRUE(b.errorCross()->enabled());
        EXPECT_EQ(store.getInt(kColourBlindLookKey, -1), 1);
    }
    {
        // A new game in the same profile builds its pieces in the stored look.
        Board b(store);
        EXPECT_EQ(b.body(), cb::kPushPull);
        EXPECT_TRUE(b.errorCross()->enabled());
        b.setColourBlind(0);
        EXPECT_EQ(b.body(), palette::kPushPull);
        EXPECT_FALSE(b.errorCross()->enabled());
        EXPECT_EQ(store.getInt(kColourBlindLookKey, -1), 0);
    }
    // A value the game never writes reads as the standard look.
    store.setInt(kColourBlindLookKey, 7);
    Board b(store);
    EXPECT_EQ(b.body(), palette::kPushPull);
}

// The palette's icons wear the colours their modules wear on the board, in either look, and
// switch with it.
TEST(ColourBlindLook, ThePalettesIconsSwitchWithTheBoard) {
    const struct {
        const char* icon;
        Color standard, colourBlind;
    } kinds[] = {
        {"PushPull_icon", palette::kPushPull, cb::kPushPull},
        {"Mover_icon", palette::kMover, cb::kMover},
        {"Rotator_icon", palette::kRotator, cb::kRotator},
        {"Spinner_icon", palette::kSpinner, cb::kSpinner},
        {"Switcher_icon", palette::kSwitcher, cb::kSwitcher},
        {"\u0421ombiner_icon", palette::kCombiner, cb::kCombiner},
    };
    MemorySettingsStore store;
    GameSession session(std::filesystem::path{}, &store);
    auto body = [&](const char* icon) -> Color {
        for (GameObject* o : session.scene().objects())
            if (o->name() == icon)
                if (auto* sr = o->get<SpriteRenderer>()) return sr->color;
        ADD_FAILURE() << "no icon " << icon;
        return {};
    };
    for (int on : {1, 0}) {
        session.scene().send(*session.scene().find("Look"), "SetColourBlind", Arg(on));
        for (const auto& k : kinds)
            EXPECT_EQ(body(k.icon), on ? k.colourBlind : k.standard) << k.icon << " look " << on;
    }
}

}  // namespace
}  // namespace hm
