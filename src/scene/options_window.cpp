#include "scene/options_window.hpp"

#include "board/board_names.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/look_options.hpp"
#include "presentation/options.hpp"
#include "scene/band_kit.hpp"
#include "scene/palette.hpp"
#include "tutorials/tutorial.hpp"

namespace hm {
namespace {

constexpr float kStep = 0.62f;  // width of one level of a scale
constexpr float kScaleLeft = -3.1f;

GameObject& sprite(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                   const char* picture, Color color, int order) {
    GameObject& o = parent.scene().createChild(parent, name);
    o.setLocalPosition(toVec3(at));
    auto& sr = o.add<SpriteRenderer>();
    sr.sprite = picture;
    sr.size = size;
    sr.color = color;
    sr.layer = "UI";
    sr.order = order;
    return o;
}

void control(GameObject& o, Vec2 size) {
    o.setLayer(board::kControlsLayer);
    auto& area = o.add<TriggerArea>();
    const float w = size.x * 0.5f, h = size.y * 0.5f;
    area.setPolygon({{-w, -h}, {w, -h}, {w, h}, {-w, h}});
}

GameObject& text(GameObject& parent, const std::string& name, Vec2 at, float height,
                 const std::string& t, TextLabel::Align align = TextLabel::Align::Center) {
    GameObject& o = parent.scene().createChild(parent, name);
    o.setLocalPosition(toVec3(at));
    auto& label = o.add<TextLabel>();
    label.text = t;
    label.height = height;
    label.color = palette::kText;
    label.order = 5;
    label.align = align;
    return o;
}

// One scale: its caption, the two arrows, eleven touch steps and the eleven level pictures.
void scale(GameObject& root, Options& options, const std::string& kind, float y) {
    const bool sound = kind == "Sound";
    text(root, kind + "Caption", {0, y + 0.85f}, 0.45f, sound ? "SOUND" : "MUSIC");
    // The chevron points up as drawn: turned, the left one points down the scale and the
    // right one up it.
    GameObject& left = sprite(root, kind + "Left", {kScaleLeft - 0.8f, y}, {0.6f, 0.6f}, "chevron",
                              palette::kEdge, 3);
    left.setLocalRotation(90);
    control(left, {0.9f, 0.9f});
    GameObject& right = sprite(root, kind + "Right", {-kScaleLeft + 0.8f, y}, {0.6f, 0.6f},
                               "chevron", palette::kEdge, 3);
    right.setLocalRotation(-90);
    control(right, {0.9f, 0.9f});
    auto& bars = sound ? options.soundBar : options.musicBar;
    for (int k = 0; k < Options::kLevels; ++k) {
        const float x = kScaleLeft + kStep * static_cast<float>(k);
        // The touch steps lie side by side, so a finger sliding along the scale crosses them in
        // turn; their notches show where the levels are.
        GameObject& step = sprite(root, kind + "Volume" + std::to_string(k), {x, y}, {0.08f, 0.5f},
                                  "rect", palette::kBarEmpty, 2);
        control(step, {kStep, 0.9f});
        // Level k fills the scale up to its step; level 0 shows an empty scale.
        const float width = std::max(kStep * static_cast<float>(k), 0.04f);
        GameObject& bar =
            sprite(root, kind + "Bar" + std::to_string(k), {kScaleLeft + width * 0.5f, y},
                   {width, 0.34f}, "rect", palette::kBarFull, 1);
        bar.setActive(false);
        bars[static_cast<std::size_t>(k)] = bar.ref();
    }
}

}  // namespace

// Each look row is a caption on the left and its controls on the right; the LookOptions
// behaviour answers them.
void addLookControls(GameObject& root, float toggleY, float scaleY, Vec2 cardHalf) {
    constexpr float kCaptionX = -4.2f;
    text(root, "ColourBlindCaption", {kCaptionX, toggleY}, 0.36f, "COLOUR-BLIND LOOK",
         TextLabel::Align::Left);
    // A dark plate like the window's buttons, so that its word stands out.
    GameObject& toggle = sprite(root, LookOptions::kToggle, {2.7f, toggleY}, {2.2f, 0.72f},
                                "roundedRect", band::kControl, 2);
    control(toggle, {2.2f, 0.72f});
    GameObject& state = text(toggle, "Label", {0, 0}, 0.36f, "OFF");
    text(root, "UiScaleCaption", {kCaptionX, scaleY}, 0.36f, "UI SCALE", TextLabel::Align::Left);
    GameObject& down = sprite(root, LookOptions::kScaleDown, {1.5f, scaleY}, {0.6f, 0.6f},
                              "chevron", palette::kEdge, 3);
    down.setLocalRotation(90);
    control(down, {0.9f, 0.9f});
    GameObject& value = text(root, "UiScaleValue", {2.7f, scaleY}, 0.4f, "100%");
    GameObject& up = sprite(root, LookOptions::kScaleUp, {-kScaleLeft + 0.8f, scaleY}, {0.6f, 0.6f},
                            "chevron", palette::kEdge, 3);
    up.setLocalRotation(-90);
    control(up, {0.9f, 0.9f});
    auto& look = root.add<LookOptions>();
    look.toggleLabel = state.ref();
    look.scaleLabel = value.ref();
    root.add<UiScaled>().halfExtent = cardHalf;
}

void addVolumeScales(GameObject& root, float soundY, float musicY) {
    auto& options = root.add<Options>();
    options.buttons = 1u << board::kControlsLayer;
    scale(root, options, "Sound", soundY);
    scale(root, options, "Music", musicY);
}

Template optionsWindowTemplate(const std::string& name) {
    const bool inGame = name == "Options";
    return Template{
        name, [name, inGame](GameObject& o) {
            if (inGame) o.setTag(kTagOptions);
            // The rows, from the title down; the card is as tall as they are.
            constexpr float kRow = 1.3f;
            const bool tutorial = inGame && tutorialHoldsInput(o.scene());
            const int buttons = 1 + (inGame ? 1 : 0) + (tutorial ? 1 : 0);
            const float closeBelowTitle = 6.1f + 1.4f + kRow * buttons;
            constexpr float kMargin = 0.9f;
            const Vec2 half{5.2f, closeBelowTitle * 0.5f + kMargin};
            const float top = half.y - kMargin;
            GameObject& card = band::node(o, "card");
            band::sprite(card, "card", band::kCard, {half.x * 2, half.y * 2}, band::kCardOrder);
            band::text(o, "title", {0, top}, 0.75f, "OPTIONS", palette::kText,
                       band::kCardOrder + 2);
            const std::size_t before = o.children().size();
            // Each scale's caption stands above it; music first, as the game starts
            // it first.
            addVolumeScales(o, top - 3.6f, top - 1.8f);
            addLookControls(o, top - 5.0f, top - 6.1f, half);
            // The scales and look rows draw above the card like everything else.
            const std::vector<GameObject*> parts = o.children();
            for (std::size_t i = before; i < parts.size(); ++i)
                band::raise(*parts[i], band::kCardOrder + 2);
            std::vector<GameObject*> controls;
            float y = top - 6.1f - 1.4f;
            controls.push_back(
                &band::labelled(o, "CloudUpload", {0, y}, {5.2f, 1.05f}, "SAVE TO CLOUD"));
            if (inGame) {
                y -= kRow;
                controls.push_back(
                    &band::labelled(o, "Exit", {0, y}, {5.2f, 1.05f}, "LEAVE LEVEL"));
            }
            // While a tutorial holds the input, the player may leave it and play
            // on freely.
            if (tutorial) {
                y -= kRow;
                controls.push_back(
                    &band::labelled(o, "SkipTutorial", {0, y}, {5.2f, 1.05f}, "SKIP TUTORIAL"));
            }
            y -= kRow;
            controls.push_back(&band::labelled(o, inGame ? "CloseOptions" : "ClosemOptions", {0, y},
                                               {3.2f, 1.05f}, "CLOSE", band::kControl,
                                               band::kAccent));
            for (GameObject* c : controls) band::raise(*c, band::kCardOrder);
        }};
}

}  // namespace hm
