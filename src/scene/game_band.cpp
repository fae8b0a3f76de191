#include "scene/game_band.hpp"

#include <string>

#include "board/board_names.hpp"
#include "editing/buttons.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "goals/bar.hpp"
#include "goals/icons.hpp"
#include "goals/play_menu.hpp"
#include "goals/unit_menu_anim.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "scene/band_kit.hpp"
#include "scene/band_windows.hpp"
#include "scene/colour_blind_palette.hpp"
#include "scene/game_session.hpp"
#include "scene/options_window.hpp"
#include "scene/palette.hpp"
#include "scene/template_kit.hpp"

namespace hm {

using namespace band;

namespace {

// The game band shows x from about 0.37 to 11.63; boards stand between y 7.3 and 17.9, the
// bars and the budget above them, the palette, the panels and the run labels below.
constexpr float kUpperRowY = 4.3f;
constexpr float kLowerRowY = 2.6f;
constexpr float kInfoRowY = 1.45f;
constexpr float kRunButton = 1.45f;
constexpr float kPanelButton = 1.3f;
const Vec2 kPanelsOut{0, -5.5f};
const Vec2 kTipButton{1.45f, 0.95f};
// The bars of the band frame draw over everything but the fader (1000).
constexpr int kBandFrameOrder = 999;

// The groups of controls that grow with the UI scale. Each keeps the board's free area (what
// the level checker keeps a board inside, at 100%) clear; on a landscape screen the palette,
// the MENU button, the budget and the meters move beside the board, where there is room.
const Area kFreeArea{{0.37f, kPaletteY + kPaletteTapRadius},
                     {11.63f, kHudTop - kBarMeterHeight * 0.5f}};
// The panels and the run labels under the palette may not reach the palette's own row.
const Area kOverPanels{{-100, 5.3f}, {100, 100}};
const Area kOverRunLabels{{-100, 1.95f}, {100, 100}};
const Vec2 kBandView{6.0f, kGameY};

BandGroup group(Area extent, Vec2 pivot, Area keepClear, int side = 0, float sideBottom = 0,
                float sideTop = 0) {
    return {extent, pivot, keepClear, side, sideBottom, sideTop, kBandView};
}

const BandGroup kPaletteLeft =
    group({{0.9f, 5.35f}, {5.76f, 7.0f}}, {6.0f, 6.35f}, kFreeArea, -1, 12.0f, 16.8f);
const BandGroup kPaletteRight =
    group({{6.24f, 5.35f}, {11.1f, 7.0f}}, {6.0f, 6.35f}, kFreeArea, -1, 6.6f, 11.4f);
const BandGroup kMenuGroup = group({{kMenuButtonX - kMenuButtonWidth * 0.5f, 19.3f},
                                    {kMenuButtonX + kMenuButtonWidth * 0.5f, 20.2f}},
                                   {kMenuButtonX, kMenuButtonY}, kFreeArea, -1, 17.0f, 20.4f);
const BandGroup kBudgetGroup =
    group({{kBudgetX - kBudgetHalfWidth, 18.95f}, {kBudgetX + kBudgetHalfWidth, 20.2f}},
          {kBudgetX, kHudTop}, kFreeArea, 1, 17.6f, 20.4f);
const BandGroup kBarsGroup = group({{1.3f, kHudTop - kBarMeterHeight * 0.5f}, {8.7f, 20.2f}},
                                   {5.0f, kHudTop}, kFreeArea, 1, 14.6f, 17.4f);
// Once the palette has moved beside the board, the panels may grow up to the board's free area.
const BandGroup kPanelsGroup = [] {
    BandGroup g = group({{0.7f, 1.95f}, {11.6f, 5.05f}}, {6.0f, 1.95f}, kOverPanels);
    g.besideWidth = kPaletteLeft.extent.max.x - kPaletteLeft.extent.min.x;
    g.keepClearBeside = {{-100, kFreeArea.min.y}, {100, 100}};
    g.boardLeft = kFreeArea.min.x;
    return g;
}();
const BandGroup kRunLabelsGroup =
    group({{0.9f, 0.9f}, {7.5f, 1.75f}}, {6.0f, 0.9f}, kOverRunLabels);
const BandGroup kBestGroup = group({{8.9f, 0.9f}, {11.3f, 1.75f}}, {11.3f, 0.9f}, kOverRunLabels);

// On an upright screen the groups stack above and below the board when they grow: the top bars
// above it (the meters, then the MENU button and the budget at the view's edges), below it the
// palette, the play or the module panel, and the run labels with the best score.
BandGroup stacked(BandGroup g, StackSlot slot) {
    g.stack = slot;
    return g;
}

// The parts' extents at 100%: each control's plate, with its caption where it has one.
const BandGroup kMenuPart = stacked(kMenuGroup, {1, 1, 0, 1, -1, kMenuGroup.extent});
const BandGroup kBudgetPart = stacked(kBudgetGroup, {2, 1, 0, 1, 1, kBudgetGroup.extent});
const BandGroup kBarsPart = stacked(kBarsGroup, {3, 1, 0, 0, 0, kBarsGroup.extent});
const BandGroup kPaletteLeftPart = stacked(kPaletteLeft, {4, -1, 0, 0, 0, kPaletteLeft.extent});
const BandGroup kPaletteRightPart = stacked(kPaletteRight, {5, -1, 0, 1, 0, kPaletteRight.extent});
const BandGroup kRunPart =
    stacked(kPanelsGroup, {6, -2, 1, 0, 0, {{2.425f, 3.575f}, {9.575f, 5.025f}}});
const BandGroup kVersionsPart =
    stacked(kPanelsGroup, {7, -2, 1, 1, 0, {{0.725f, 2.125f}, {6.625f, 3.075f}}});
const BandGroup kEditPart =
    stacked(kPanelsGroup, {8, -2, 1, 2, 0, {{6.8f, 2.125f}, {11.05f, 3.075f}}});
const BandGroup kTurnPart = stacked(kPanelsGroup, {9, -2, 2, 0, 0, {{0.7f, 3.65f}, {7.7f, 4.95f}}});
const BandGroup kHelpPart =
    stacked(kPanelsGroup, {10, -2, 2, 1, 0, {{8.0f, 3.65f}, {10.95f, 4.95f}}});
const BandGroup kDonePart =
    stacked(kPanelsGroup, {11, -2, 2, 1, 0, {{8.6f, 2.075f}, {11.2f, 3.125f}}});
const BandGroup kOrderPart =
    stacked(kPanelsGroup, {12, -2, 2, 2, 0, {{2.45f, 1.95f}, {7.55f, 3.25f}}});
const BandGroup kRunLabelsPart =
    stacked(kRunLabelsGroup, {13, -3, 0, 0, 0, kRunLabelsGroup.extent});
const BandGroup kBestPart = stacked(kBestGroup, {14, -3, 0, 1, 0, kBestGroup.extent});

void grows(GameObject& o, const BandGroup& g, float slideOut = 0) {
    auto& scaled = o.add<BandScaled>();
    scaled.group = g;
    scaled.slideOut = slideOut;
}

struct Band {
    GameSession& session;
    Scene& scene;
    GameObject& camera;
    GameObject& playMenu;
    GameObject& icons;
    DataManager& data;
    Logic& logic;
    ObjectRef unitMenu, bars, results, bestScore, bestSplash, copyPasteMenu, orderDigits;
    ObjectRef mode1, mode2, mode3;
};

GameObject& panelRoot(Scene& scene, const std::string& name) {
    return scene.instantiate(Template{name, [](GameObject&) {}});
}

// The palette: an icon for each kind in the order the player reads them, each with its empty
// slot in the same place.
void buildPalette(Band& b) {
    auto& icons = *b.icons.get<Icons>();
    struct Kind {
        const char* icon;
        const char* caption;
        Color color;
        Color colourBlind;  // the kind's body on the board in the colour-blind look
        const char* symbol;
        float symbolRot;
        ObjectRef* iconRef;
        ObjectRef* emptyRef;
        const char* emptyName;
    };
    const Kind kinds[] = {
        {"PushPull_icon", "PUSH", palette::kPushPull, palette::colourBlind::kPushPull, "arrow", 0,
         &icons.Pusher, &icons.empty1, "empty1"},
        {"Mover_icon", "MOVE", palette::kMover, palette::colourBlind::kMover, "chevron", 0,
         &icons.Mover, &icons.empty2, "empty2"},
        {"Rotator_icon", "ROTATE", palette::kRotator, palette::colourBlind::kRotator, "arcArrowCW",
         0, &icons.Rotator, &icons.empty4, "empty4"},
        {"Spinner_icon", "SPIN", palette::kSpinner, palette::colourBlind::kSpinner, "arcArrowCCW",
         0, &icons.Spinner, &icons.empty5, "empty5"},
        {"Switcher_icon", "SWITCH", palette::kSwitcher, palette::colourBlind::kSwitcher,
         "swapArrows", 0, &icons.Switcher, &icons.empty3, "empty3"},
        {"\u0421ombiner_icon", "COMBINE", palette::kCombiner, palette::colourBlind::kCombiner,
         "cross", 45, &icons.Combiner, &icons.empty6, "empty6"},
    };
    const std::size_t n = std::size(kinds);
    for (std::size_t i = 0; i < n; ++i) {
        const Kind& k = kinds[i];
        const Vec2 at{1.55f + 1.78f * static_cast<float>(i), kPaletteY};
        const Kind* kp = &k;
        GameObject& iconObj = b.scene.instantiate(
            Template{k.icon,
                     [kp](GameObject& o) {
                         o.setLayer(board::kPaletteLayer);
                         o.add<TriggerArea>().setCircle(kPaletteTapRadius);
                         // The icon wears its kind's colour of the look in play, so that a
                         // module looks the same in the palette and on the board.
                         kit::styled(sprite(o, "hexagon", kp->color, {1.3f, 1.3f}, kControlOrder),
                                     kp->colourBlind);
                         icon(o, kp->symbol, palette::kModuleMark, {0.5f, 0.5f}, {0, 0.02f},
                              kp->symbolRot);
                         text(o, "caption", {0, -0.88f}, 0.24f, kp->caption, kDim);
                     }},
            toVec3(at), 0, &b.icons);
        *k.iconRef = iconObj.ref();
        GameObject& empty =
            b.scene.instantiate(Template{k.emptyName,
                                         [](GameObject& o) {
                                             sprite(o, "hexagonFrame", kControlEdge.withAlpha(120),
                                                    {1.2f, 1.2f}, kControlOrder);
                                         }},
                                toVec3(at), 0, &b.icons);
        *k.emptyRef = empty.ref();
        const BandGroup& row = i < n / 2 ? kPaletteLeftPart : kPaletteRightPart;
        grows(iconObj, row);
        grows(empty, row);
    }
    icons.Init();
}

// Run controls with their lit states, version controls, copy and paste, clear.
void buildPlayPanel(Band& b) {
    GameObject& pm = b.playMenu;
    Logic& logic = b.logic;
    auto& anim = pm.add<Animator>();
    anim.controller =
        slideController("PlayMenu", 2, 1, kPanelsOut, 0, true, "PlayKeysOn", "PlayKeysOff");
    anim.setInt("PlayMenu", 2);
    GameObject& run = b.scene.instantiate(
        Template{
            "RunControls",
            [&](GameObject& o) {
                const Vec2 size{kRunButton, kRunButton};
                GameObject& play = control(o, "Play1_icon", {3.15f, kUpperRowY}, size, "circle");
                icon(play, "triangle", kRun, {0.62f, 0.62f}, {0.05f, 0}, -90);
                logic.playActive = litFace(play, "playActive", size, "circle", kRun).ref();
                GameObject& fast = control(o, "Play2_icon", {5.05f, kUpperRowY}, size, "circle");
                icon(fast, "fastForward", kRun, {0.62f, 0.66f}, {0.04f, 0}, -90);
                GameObject& x1 = litFace(fast, "playSpeedActive", size, "circle", kRun);
                GameObject& x2 = litFace(fast, "playSpeedActive1", size, "circle", kAccent);
                GameObject& x4 =
                    litFace(fast, "playSpeedActive2", size, "circle", Color{255, 214, 64, 255});
                text(x2, "speed", {0.5f, -0.55f}, 0.3f, "x2", kAccent, kTextOrder);
                text(x4, "speed", {0.5f, -0.55f}, 0.3f, "x4", Color{255, 214, 64, 255}, kTextOrder);
                logic.playSpeedActive = x1.ref();
                logic.playSpeedActive1 = x2.ref();
                logic.playSpeedActive2 = x4.ref();
                GameObject& step = control(o, "StepPlay_icon", {6.95f, kUpperRowY}, size, "circle");
                icon(step, "stepForward", kRun, {0.58f, 0.6f}, {0.04f, 0}, -90);
                logic.playStepActive = litFace(step, "playStepActive", size, "circle", kRun).ref();
                GameObject& stop = control(o, "Stop_icon", {8.85f, kUpperRowY}, size, "circle");
                icon(stop, "roundedRect", kStop, {0.52f, 0.52f});
                logic.stopActive = litFace(stop, "stopActive", size, "circle", kStop).ref();
            }},
        {}, 0, &pm);
    grows(run, kRunPart, kPanelsOut.y);

    DataManager& dm = b.data;
    ObjectRef copyPaste;
    GameObject& versions = b.scene.instantiate(
        Template{"VersionControls",
                 [&](GameObject& o) {
                     const Vec2 vsize{1.25f, 0.95f};
                     auto version = [&](const char* name, const char* letter, float x,
                                        ObjectRef& gray, ObjectRef& green) {
                         GameObject& c = control(o, name, {x, kLowerRowY}, vsize, "roundedRect");
                         GameObject& g = text(c, "gray", {0, 0}, 0.5f, letter, kDim);
                         GameObject& lit = litFace(c, "green", vsize, "roundedRect", kAccent);
                         text(lit, "letter", {0, 0}, 0.5f, letter, kAccent, kTextOrder);
                         lit.setActive(true);
                         g.setActive(false);
                         gray = g.ref();
                         green = lit.ref();
                     };
                     version("OpenA", "A", 1.35f, dm.OpenAGray, dm.OpenAGreen);
                     version("OpenB", "B", 2.8f, dm.OpenBGray, dm.OpenBGreen);
                     dm.ShowA();
                     // The help buttons a level may ask for, hidden until its board shows
                     // them in the free places between the versions and copy and paste.
                     const struct {
                         const char* name;
                         const char* label;
                     } tips[] = {{"SpeedPlayTip", "SPEED"},
                                 {"pModeTip", "PHASE"},
                                 {"UnitBTip", "BLOCKS"},
                                 {"Level26Tip", "SORTING"},
                                 {"MMTip", "CARRY"}};
                     for (const auto& t : tips) {
                         GameObject& c =
                             control(o, t.name, levelTipSlots()[0], kTipButton, "roundedRect");
                         text(c, "mark", {0, 0.17f}, 0.4f, "?", kAccent);
                         text(c, "label", {0, -0.26f}, 0.22f, t.label, palette::kText);
                         c.setActive(false);
                     }
                 }},
        {}, 0, &pm);
    grows(versions, kVersionsPart, kPanelsOut.y);
    GameObject& edit = b.scene.instantiate(
        Template{"EditControls",
                 [&](GameObject& o) {
                     GameObject& menu = node(o, "CopyPasteMenu");
                     copyPaste = menu.ref();
                     GameObject& cp = control(menu, "CopyPaste", {7.75f, kLowerRowY}, {1.9f, 0.95f},
                                              "roundedRect");
                     GameObject& copy = text(cp, "copy", {0, 0}, 0.34f, "COPY", palette::kText);
                     GameObject& paste = text(cp, "paste", {0, 0}, 0.34f, "PASTE", kAccent);
                     paste.setActive(false);
                     dm.CopyButton = copy.ref();
                     dm.PasteButton = paste.ref();
                     GameObject& clear =
                         control(o, "DeleteAll", {10.1f, kLowerRowY}, {1.9f, 0.95f}, "roundedRect");
                     icon(clear, "trash", kStop, {0.36f, 0.44f}, {-0.5f, 0});
                     text(clear, "label", {0.22f, 0}, 0.32f, "CLEAR", palette::kText);
                 }},
        {}, 0, &pm);
    grows(edit, kEditPart, kPanelsOut.y);
    b.copyPasteMenu = copyPaste;
}

// The in-game options window, where the level is left, the look and scale changed and a
// tutorial skipped. It stands on its own rather than on the play panel, so it stays in reach
// while the module panel has taken the play panel's place or the results are shown.
void buildMenuButton(Band& b) {
    GameObject& root = panelRoot(b.scene, "MenuButton");
    GameObject& options = control(root, "Options", {kMenuButtonX, kMenuButtonY},
                                  {kMenuButtonWidth, kMenuButtonHeight}, "roundedRect");
    text(options, "label", {0, 0}, 0.32f, "MENU", palette::kText);
    grows(options, kMenuPart);
}

// The three bar sets move into one panel, which gives way a little while a module is edited.
void buildBarsPanel(Band& b) {
    GameObject& panel = panelRoot(b.scene, "Bars");
    auto& anim = panel.add<Animator>();
    anim.controller = slideController("BarTop", 1, 0, {0, 0.3f}, 0.35f, true, "", "");
    anim.setBool("BarTop", true);
    auto* pm = b.playMenu.get<PlayMenu>();
    for (ObjectRef r : {pm->Bar1, pm->Bar2, pm->Bar3})
        if (GameObject* set = b.scene.get(r)) {
            set->setParent(&panel);
            grows(*set, kBarsPart);
        }
    b.bars = panel.ref();
}

// Commands for the selected module: turn, switch, phase mode with its lock, order, remove,
// help and close.
void buildModulePanel(Band& b) {
    ObjectRef mode1, mode2, mode3, digits;
    GameObject& menu = b.scene.instantiate(Template{
        "UnitMenu", [&](GameObject& o) {
            o.setTag(board::kTagUnitMenu);
            const Vec2 size{kPanelButton, kPanelButton};
            GameObject& left = control(o, "RotateLeft_icon", {1.35f, kUpperRowY}, size, "circle");
            icon(left, "arcArrowCCW", palette::kText, {0.62f, 0.62f});
            GameObject& right = control(o, "RotateRight_icon", {2.95f, kUpperRowY}, size, "circle");
            icon(right, "arcArrowCW", palette::kText, {0.62f, 0.62f});
            GameObject& sw = control(o, "RP_icon", {4.55f, kUpperRowY}, size, "circle");
            icon(sw, "swapArrows", palette::kText, {0.6f, 0.6f});
            // The phase-mode control and, in its place while locked, the two lock overlays.
            GameObject& phase =
                control(o, "PhaseModeP1P2", {6.6f, kUpperRowY}, {2.2f, 1.05f}, "roundedRect");
            text(phase, "caption", {0, 0.27f}, 0.22f, "PHASE", kDim);
            mode1 = text(phase, "mode1", {0, -0.12f}, 0.36f, "1 + 2", palette::kText).ref();
            mode2 = text(phase, "mode2", {0, -0.12f}, 0.36f, "1 only", kAccent).ref();
            mode3 =
                text(phase, "mode3", {0, -0.12f}, 0.36f, "2 only", Color{255, 214, 64, 255}).ref();
            b.scene.get(mode2)->setActive(false);
            b.scene.get(mode3)->setActive(false);
            GameObject& locker = node(o, "locker", {6.6f, kUpperRowY});
            sprite(locker, "roundedRect", kControl.withAlpha(200), {2.2f, 1.05f}, kControlOrder);
            GameObject& locker2 = node(o, "locker2", {6.6f, kUpperRowY});
            sprite(locker2, "padlock", kDim, {0.42f, 0.52f}, kIconOrder);
            locker.setActive(false);
            locker2.setActive(false);
            auto& um = o.add<UnitMenuAnim>();
            um.locker = locker.ref();
            um.locker2 = locker2.ref();
            um.pModeButton = phase.ref();
            GameObject& help = control(o, "Quest_icon", {8.65f, kUpperRowY}, size, "circle");
            text(help, "mark", {0, 0}, 0.62f, "?", palette::kText);
            GameObject& trash = control(o, "Trash_icon", {10.3f, kUpperRowY}, size, "circle");
            icon(trash, "trash", kStop, {0.5f, 0.6f});

            GameObject& down = control(o, "OrderDown_icon", {3.1f, kLowerRowY}, size, "circle");
            icon(down, "chevron", palette::kText, {0.55f, 0.3f}, {0, -0.04f}, 180);
            GameObject& shown = node(o, "orderDisplay", {5.0f, kLowerRowY});
            sprite(shown, "roundedRect", kControl, {1.9f, 1.05f}, kControlOrder);
            text(shown, "caption", {0, 0.27f}, 0.22f, "ORDER", kDim);
            digits = text(shown, "ordedDigits", {0, -0.12f}, 0.42f, "1", palette::kText).ref();
            GameObject& up = control(o, "OrderUp_icon", {6.9f, kLowerRowY}, size, "circle");
            icon(up, "chevron", palette::kText, {0.55f, 0.3f}, {0, 0.04f});
            GameObject& ok =
                control(o, "OK_icon", {9.9f, kLowerRowY}, {2.6f, 1.05f}, "roundedRect");
            icon(ok, "tick", kAccent, {0.42f, 0.34f}, {-0.55f, 0});
            text(ok, "label", {0.25f, 0}, 0.36f, "DONE", palette::kText);
            auto& anim = o.add<Animator>();
            anim.controller = slideController("UnitMenuActive", 1, 0, kPanelsOut, 0, false,
                                              "UnitKeysOn", "UnitKeysOff");
        }});
    // Out of view at first, so it takes no taps until it has slid in.
    setKeysBelow(menu, false);
    const struct {
        const char* control;
        const BandGroup* part;
    } parts[] = {{"RotateLeft_icon", &kTurnPart}, {"RotateRight_icon", &kTurnPart},
                 {"RP_icon", &kTurnPart},         {"PhaseModeP1P2", &kTurnPart},
                 {"locker", &kTurnPart},          {"locker2", &kTurnPart},
                 {"Quest_icon", &kHelpPart},      {"Trash_icon", &kHelpPart},
                 {"OrderDown_icon", &kOrderPart}, {"orderDisplay", &kOrderPart},
                 {"OrderUp_icon", &kOrderPart},   {"OK_icon", &kDonePart}};
    for (GameObject* c : menu.children()) {
        const BandGroup* part = &kPanelsGroup;
        for (const auto& p : parts)
            if (c->name() == p.control) part = p.part;
        grows(*c, *part, kPanelsOut.y);
    }
    b.unitMenu = menu.ref();
    b.mode1 = mode1;
    b.mode2 = mode2;
    b.mode3 = mode3;
    b.orderDigits = digits;
}

// The best score of the level before this visit, and the splash when the tally beats it.
void buildBestScore(Band& b) {
    GameObject& root = panelRoot(b.scene, "BestScore");
    b.scene.instantiate(Template{"LevelMaxScore",
                                 [&](GameObject& o) {
                                     text(o, "caption", {-0.7f, 0}, 0.3f, "BEST", kDim, kTextOrder,
                                          TextLabel::Align::Right);
                                     text(o, "LevelMaxScoreText", {-0.45f, 0}, 0.46f, "0",
                                          palette::kText, kTextOrder, TextLabel::Align::Left);
                                     b.bestScore = o.ref();
                                 }},
                        {10.5f, kInfoRowY, 0}, 0, &root);
    b.scene.instantiate(Template{"LevelMaxScoreSplash",
                                 [&](GameObject& o) {
                                     text(o, "splash", {0, 0}, 0.3f, "NEW BEST!", kAccent);
                                     o.setActive(false);
                                     b.bestSplash = o.ref();
                                 }},
                        {9.95f, 0.95f, 0}, 0, &root);
    // Once its parts stand where they stand at 100%: a scale already above it (read from the
    // store at start-up) would otherwise place them in the grown frame and move them twice.
    grows(root, kBestPart);
}

// The main camera carries the run controller; placing, dragging, the dispatcher and the camera
// join it here.
void dressCamera(Band& b) {
    GameObject& cam = b.camera;
    const PieceTemplates& pieces = b.session.pieces();
    auto& drop = cam.add<Drop>();
    drop.PushPull = pieces.pushPull;
    drop.Mover = pieces.mover;
    drop.Rotator = pieces.rotator;
    drop.Spinner = pieces.spinner;
    drop.Switcher = pieces.switcher;
    drop.Combiner = pieces.combiner;
    auto& drag = cam.add<Drag>();
    drag.UnitMenu = b.unitMenu;
    b.logic.editing = {ComponentRef<Behaviour>(static_cast<Behaviour*>(&drag)),
                       ComponentRef<Behaviour>(static_cast<Behaviour*>(&drop))};
    auto& buttons = cam.add<Buttons>();
    buttons.PlayMenu = b.playMenu.ref();
    buttons.Bars = b.bars;
    buttons.ordedDigits = b.orderDigits;
    buttons.mode1 = b.mode1;
    buttons.mode2 = b.mode2;
    buttons.mode3 = b.mode3;
    buttons.CopyPasteMenu = b.copyPasteMenu;
    buttons.LevelMaxScore = b.bestScore;
    buttons.LevelMaxScoreSplash = b.bestSplash;
    buttons.awake();  // its text references were set after the object was created
    auto& camera = cam.add<Cam>();
    addHelpTips(camera);
    // The options windows come with the menus, which give them their volume scales.
}

}  // namespace

std::vector<Vec2> levelTipSlots() {
    return {{4.3f, kLowerRowY}, {5.9f, kLowerRowY}};
}

void buildBandFrame(Scene& scene) {
    GameObject& frame = scene.instantiate(
        Template{kBandFrameName, [](GameObject& o) {
                     auto& f = o.add<BandFrame>();
                     for (ObjectRef* bar : {&f.topBar, &f.bottomBar}) {
                         GameObject& b = node(o, bar == &f.topBar ? "top" : "bottom");
                         // Under the fader only, so that the view still fades to dark.
                         sprite(b, "rect", palette::kBackground, {1, 1}, kBandFrameOrder);
                         *bar = b.ref();
                     }
                 }});
    frame.get<BandFrame>()->placeBars();
}

void buildGameBand(GameSession& session) {
    Scene& scene = session.scene();
    GameObject* cam = scene.findWithTag(board::kTagMainCamera);
    GameObject* pm = scene.findWithTag(board::kTagPlayMenu);
    GameObject* icons = scene.findWithTag(board::kTagLevelIcons);
    if (!cam || !pm || !icons || !cam->get<Logic>() || !pm->get<PlayMenu>() || !icons->get<Icons>())
        return;
    Band b{session,
           scene,
           *cam,
           *pm,
           *icons,
           session.dataManager(),
           *cam->get<Logic>(),
           {},
           {},
           {},
           {},
           {},
           {},
           {},
           {},
           {},
           {}};
    // The stack's parts come first: every group placed below lays itself out by the stack at
    // once, and a stack worked out before its parts were known would be kept for as long as the
    // scale and the screen stay as they are (a scale read from the store at start-up).
    BandStackState& stack = session.world().state<BandStackState>();
    stack.parts = {kMenuPart, kBudgetPart,   kBarsPart,      kPaletteLeftPart, kPaletteRightPart,
                   kRunPart,  kVersionsPart, kEditPart,      kTurnPart,        kHelpPart,
                   kDonePart, kOrderPart,    kRunLabelsPart, kBestPart};
    stack.free = kFreeArea;
    stack.centre = kBandView;
    stack.forScale = -1;
    buildPalette(b);
    buildPlayPanel(b);
    buildMenuButton(b);
    buildBarsPanel(b);
    buildModulePanel(b);
    buildBestScore(b);
    auto& menu = *pm->get<PlayMenu>();
    menu.Icons = icons->ref();
    // Completion turns the panels and hides the palette through every bar set.
    for (ObjectRef r : {menu.Bar1, menu.Bar2, menu.Bar3}) {
        GameObject* set = scene.get(r);
        if (auto* bar = set ? set->get<Bar>() : nullptr) {
            bar->UnitMenu = b.unitMenu;
            bar->PlayMenu = pm->ref();
            bar->Icons = icons->ref();
        }
    }
    menu.LevelUnitsAnim = buildResultsPanel(scene);
    if (GameObject* budget = scene.findWithTag(board::kTagLevelUnits)) grows(*budget, kBudgetPart);
    if (GameObject* labels = cam->child("RunHud")) grows(*labels, kRunLabelsPart);
    dressCamera(b);
}

void prepareGameBand(World& world, int level) {
    if (GameObject* cam = world.scene().findWithTag(board::kTagMainCamera))
        if (auto* b = cam->get<Buttons>()) b->prepareLevel(level);
}

}  // namespace hm
