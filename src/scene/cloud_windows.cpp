/*
 * Builds the look of the cloud download panel, the leaderboard and the notice window, and adds the
 * cloud button to the main menu. The panel is handed to the camera as a template, while the two
 * windows register build functions in the world's state, to be run on a window object. Builders
 * only lay out parts and store refs in the window or component; leaderboard texts start empty.
 * Parts on a card sort from kCardOrder upwards, and buttons made for the menu keep their ordinary
 * orders.
 */
#include "scene/cloud_windows.hpp"

#include <memory>
#include <string>
#include <vector>

#include "persistence/cloud_sync.hpp"
#include "persistence/leaderboard_window.hpp"
#include "persistence/notice_board.hpp"
#include "persistence/notice_window.hpp"
#include "platform/world.hpp"
#include "presentation/cam.hpp"
#include "presentation/cloud_download.hpp"
#include "presentation/look.hpp"
#include "scene/band_kit.hpp"
#include "scene/palette.hpp"

namespace hm {

using namespace band;

namespace {

const Color kCloudPlate{40, 70, 110, 255};
const Color kCloudInk{150, 200, 255, 255};
const Color kGo{64, 92, 40, 255};
const Color kOwnPlate{74, 92, 30, 255};

// Draws a control's parts above a card.
void raise(GameObject& o, int by) {
    // Adds to the present order, so parts keep their order among themselves. Raising the same
    // control twice would lift it twice, and a part added afterwards is not lifted at all.
    for (auto* sr : o.getAll<SpriteRenderer>()) sr->order += by;
    for (auto* t : o.getAll<TextLabel>()) t->order += by;
    for (GameObject* c : o.children()) raise(*c, by);
}

// A cloud of three puffs on a flat base, with an arrow pointing down into the device.
GameObject& cloudIcon(GameObject& parent, Vec2 at, float scale, Color ink, Color cutout,
                      int order) {
    // Positions and sizes are both multiplied by scale, so the puffs keep overlapping the same
    // way: at 2.6 the first is 1.456 across and sits 0.208 above the centre.
    GameObject& o = node(parent, "cloudIcon", at);
    struct Puff {
        const char* shape;
        Vec2 size, at;
    };
    const Puff puffs[] = {{"circle", {0.56f, 0.56f}, {0.02f, 0.08f}},
                          {"circle", {0.38f, 0.38f}, {-0.27f, -0.04f}},
                          {"circle", {0.42f, 0.42f}, {0.29f, -0.02f}},
                          {"roundedRect", {0.92f, 0.26f}, {0.01f, -0.12f}}};
    for (const Puff& p : puffs) {
        GameObject& part = node(o, p.shape, p.at * scale);
        sprite(part, p.shape, ink, p.size * scale, order);
    }
    GameObject& arrow = node(o, "arrow", Vec2{0.02f, -0.02f} * scale, 180);
    // Pass the colour of whatever lies behind the icon as cutout, and the arrow looks like a hole
    // in the cloud.
    sprite(arrow, "arrow", cutout, Vec2{0.2f, 0.28f} * scale, order + 1);
    return o;
}

// Three dots that light one after the other while the download runs.
std::shared_ptr<const AnimController> pulseController(int dot) {
    constexpr float kBeat = 0.4f;
    auto ctl = std::make_shared<AnimController>();
    std::vector<AnimKey> keys;
    // Four keys span three beats, because the last repeats the first and the loop closes without a
    // jump. Dot 0 is lit at 0 and 1.2 seconds, dot 1 at 0.4 and dot 2 at 0.8.
    for (int beat = 0; beat <= 3; ++beat) {
        const bool lit = beat % 3 == dot;
        keys.push_back({kBeat * static_cast<float>(beat), {}, lit ? 1.35f : 1.0f, lit ? 1 : 0.3f});
    }
    ctl->states.push_back({"Pulse", 3 * kBeat, true, keys, {}});
    return ctl;
}

GameObject& labelled(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                     const std::string& label, Color plate, Color ink) {
    GameObject& c = control(parent, name, at, size, "roundedRect", plate);
    text(c, "label", {0, 0}, 0.4f, label, ink);
    // Must follow the label, since raise only reaches parts that already exist.
    raise(c, kCardOrder);
    return c;
}

TemplateRef downloadPanel() {
    return std::make_shared<Template>(Template{
        "CloudDownload", [](GameObject& o) {
            o.setTag(kTagOptions);
            // The camera creates the panel where its template stands: in the windows band.
            GameObject& panel = node(o, "panel", {6.0f, kWindowsY});
            GameObject& card = node(panel, "card");
            sprite(card, "card", kCard, {10.4f, 12.4f}, kCardOrder);
            GameObject& band = node(panel, "accent", {0, 5.8f});
            sprite(band, "rect", kCloudInk, {10.4f - 0.9f, 0.12f}, kCardOrder + 1);
            text(panel, "title", {0, 4.95f}, 0.75f, "CLOUD COPY", palette::kText, kCardOrder + 2);
            cloudIcon(panel, {0, 3.2f}, 2.6f, kCloudInk, kCard, kCardOrder + 2);
            const char* lines[] = {
                "Progress from another device is waiting.",
                "Download merges it into this one:", "each level keeps the better best score,",
                "its arrangements come from the cloud."};
            // Line centres run 1.55, 0.95, 0.35 and -0.25, which leaves room above the button,
            // whose top edge is at -1.3.
            float y = 1.55f;
            for (const char* line : lines) {
                text(panel, "line", {0, y}, 0.36f, line, palette::kText, kCardOrder + 2);
                y -= 0.6f;
            }
            // The panel has two faces in the same space: sync with the buttons, and syncAnim with
            // the dots and status. Each has its own parent node, so a whole face is switched at
            // once.
            GameObject& sync = node(panel, "sync");
            GameObject& download =
                labelled(sync, "Download", {0, -1.9f}, {5.2f, 1.2f}, "DOWNLOAD", kGo, kAccent);
            // The icon is added after labelled has raised the button, so its order has to be
            // lifted by hand or it would sort beneath the card.
            icon(download, "arrow", kAccent, {0.34f, 0.42f}, {-1.75f, 0}, 180)
                .get<SpriteRenderer>()
                ->order += kCardOrder;
            labelled(sync, "Cancel", {0, -3.7f}, {3.2f, 1.05f}, "CANCEL", kControl, palette::kText);
            GameObject& anim = node(panel, "syncAnim");
            for (int i = 0; i < 3; ++i) {
                // Dots stand at x -0.8, 0 and 0.8, each with its own controller because the lit
                // beat differs.
                GameObject& dot = node(anim, "dot", {(static_cast<float>(i) - 1) * 0.8f, -2.0f});
                sprite(dot, "circle", kCloudInk, {0.42f, 0.42f}, kCardOrder + 2);
                dot.add<Animator>().controller = pulseController(i);
            }
            text(anim, "status", {0, -3.2f}, 0.42f, "MERGING YOUR RECORDS", kCloudInk,
                 kCardOrder + 2);
            text(anim, "after", {0, -3.9f}, 0.3f, "back to the levels in a moment", kDim,
                 kCardOrder + 2);
            // The panel opens on the buttons, with the progress face hidden.
            anim.setActive(false);
            auto& behaviour = o.add<CloudDownload>();
            behaviour.sync = sync.ref();
            behaviour.syncAnim = anim.ref();
        }});
}

// Fills in w as it goes. Rows are appended, so the window must arrive with none, or the refs would
// no longer match the table from index 0.
void buildLeaderboard(GameObject& o, LeaderboardWindow& w) {
    constexpr float kTopY = 5.5f;
    constexpr float kStep = 0.55f;
    constexpr float kRankX = -3.7f, kNameX = -3.3f, kTotalX = 4.3f;
    GameObject& card = node(o, "card");
    sprite(card, "card", kCard, {10.4f, 18.2f}, kCardOrder);
    GameObject& band = node(o, "accent", {0, 8.6f});
    sprite(band, "rect", kAccent, {10.4f - 0.9f, 0.12f}, kCardOrder + 1);
    text(o, "Title", {0, 7.75f}, 0.75f, "LEADERBOARD", palette::kText, kCardOrder + 2);
    text(o, "scope", {0, 6.95f}, 0.3f, "ALL TIME, BEST TOTAL SCORES", kDim, kCardOrder + 2);
    text(o, "rankHead", {kRankX, 6.25f}, 0.26f, "#", kDim, kCardOrder + 2, TextLabel::Align::Right);
    text(o, "nameHead", {kNameX, 6.25f}, 0.26f, "PLAYER", kDim, kCardOrder + 2,
         TextLabel::Align::Left);
    text(o, "totalHead", {kTotalX, 6.25f}, 0.26f, "TOTAL", kDim, kCardOrder + 2,
         TextLabel::Align::Right);
    // Makes a row node with its highlight plate hidden and returns both; the texts are left to the
    // caller, since table rows have three and the player's own row has one.
    auto row = [&o](const std::string& name, float y, float width) {
        GameObject& r = node(o, name, {0, y});
        GameObject& plate = node(r, "highlight");
        sprite(plate, "roundedRect", kOwnPlate, {width, 0.5f}, kCardOrder + 1);
        plate.setActive(false);
        return std::pair<GameObject*, GameObject*>{&r, &plate};
    };
    for (int i = 0; i < LeaderboardWindow::kRows; ++i) {
        // Names count from 1 while positions count from 0: Row1 is at 5.5 and Row4 at 3.85. Plates
        // are 0.5 tall on a 0.55 step, so neighbouring highlights do not touch.
        auto [r, plate] =
            row("Row" + std::to_string(i + 1), kTopY - kStep * static_cast<float>(i), 9.4f);
        LeaderboardWindow::Row refs;
        refs.highlight = plate->ref();
        // Right-aligned at kRankX while names start at kNameX, so longer ranks grow away from the
        // name.
        refs.rank = text(*r, "rank", {kRankX, 0}, 0.32f, "", palette::kText, kCardOrder + 2,
                         TextLabel::Align::Right)
                        .ref();
        refs.name = text(*r, "name", {kNameX, 0}, 0.32f, "", palette::kText, kCardOrder + 2,
                         TextLabel::Align::Left)
                        .ref();
        refs.total = text(*r, "total", {kTotalX, 0}, 0.32f, "", palette::kText, kCardOrder + 2,
                          TextLabel::Align::Right)
                         .ref();
        w.rows.push_back(refs);
    }
    // The own row sits 0.9 below the last table row, one step plus 0.35, and the rule falls
    // between them, 0.42 below that last row. Both move with kRows.
    const float ownY = kTopY - kStep * LeaderboardWindow::kRows - 0.35f;
    GameObject& rule = node(o, "rule", {0, ownY + 0.48f});
    sprite(rule, "rect", kDim.withAlpha(120), {9.0f, 0.04f}, kCardOrder + 1);
    auto [ownRow, ownPlate] = row("Own", ownY, 7.2f);
    w.own.highlight = ownPlate->ref();
    // Only the highlight and name refs are set for this row; its single centred text goes in the
    // name slot.
    w.own.name = text(*ownRow, "text", {0, 0}, 0.36f, "", palette::kText, kCardOrder + 2).ref();
    labelled(o, "CloseLeaderboard", {0, -7.9f}, {3.2f, 1.05f}, "CLOSE", kControl, kAccent);
    w.ink = palette::kText;
    w.ownInk = kAccent;
}

// A notice: a card as tall as its lines, the title under an accent rule, the lines, and OK.
void buildNotice(GameObject& o, NoticeWindow& w) {
    // The window's notice must be filled in before this runs, since the line count sets the card's
    // height.
    constexpr float kMargin = 0.9f, kTitleToLines = 1.3f, kLine = 0.6f, kLinesToOk = 1.4f;
    constexpr Vec2 kOkSize{3.2f, 1.05f};
    const std::size_t n = w.notice.lines.size();
    // n lines have n - 1 gaps. The count is unsigned, so without the test an empty notice would
    // wrap to a huge height.
    const float lines = n ? kLine * static_cast<float>(n - 1) : 0;
    // With three lines the gaps take 1.2 and the card is 6.135 tall. The node's origin is the
    // card's centre, so everything below is placed from half of that.
    const float height =
        kMargin + kTitleToLines + lines + kLinesToOk + kOkSize.y * 0.5f + kMargin * 0.9f;
    const Vec2 half{5.2f, height * 0.5f};
    const float top = half.y - kMargin;
    GameObject& card = node(o, "card");
    sprite(card, "card", kCard, half * 2.0f, kCardOrder);
    GameObject& band = node(o, "accent", {0, half.y - 0.4f});
    sprite(band, "rect", kAccent, {half.x * 2 - 0.9f, 0.12f}, kCardOrder + 1);
    text(o, "Title", {0, top}, 0.6f, w.notice.title, palette::kText, kCardOrder + 2);
    float y = top - kTitleToLines;
    for (const std::string& line : w.notice.lines) {
        text(o, "line", {0, y}, 0.34f, line, palette::kText, kCardOrder + 2);
        y -= kLine;
    }
    // The loop leaves y one step below the last line, so kLine is added back before the gap to the
    // button. With three lines y ends at -0.9325 and OK sits at -1.7325.
    w.ok = labelled(o, NoticeWindow::kOk, {0, y + kLine - kLinesToOk}, kOkSize, "OK", kControl,
                    kAccent)
               .ref();
    // Gives the scaling component the card's real half size, which changes with the number of
    // lines.
    o.add<UiScaled>().halfExtent = half;
}

}  // namespace

// Returns the button switched off, so whoever places it must arrange for it to be shown.
GameObject& cloudDownloadButton(GameObject& parent, Vec2 at, Vec2 size) {
    GameObject& b = control(parent, "CloudDownload", at, size, "roundedRect", kCloudPlate);
    // Placed from the left edge, so it stays there at any width: on a 4.6 wide button its x is
    // -1.58.
    cloudIcon(b, {-size.x * 0.5f + 0.72f, 0.02f}, 0.95f, kCloudInk, kCloudPlate, kIconOrder);
    // Centred in the room the icon leaves.
    text(b, "label", {0.6f, 0}, std::min(0.36f, size.y * 0.36f), "CLOUD COPY", palette::kText);
    b.setActive(false);
    return b;
}

void addMainMenuCloudButton(Scene& scene) {
    GameObject* menu = scene.find("MainMenu");
    // A scene without a main menu is left as it is.
    if (!menu) return;
    menu->setTag(kTagMainMenu);
    GameObject& b = cloudDownloadButton(*menu, {0, -6.4f}, {4.6f, 1.1f});
    // The component sits on the menu and not on the button, which starts inactive, and reaches it
    // through the ref.
    menu->add<CloudDownloadButton>().button = b.ref();
    menu->add<NoticeBoard>();
}

void addCloudWindows(Cam& cam, World& world) {
    cam.CloudDownload = downloadPanel();
    // These two are stored as functions, not templates, because their layout writes into the
    // window object it is given.
    world.state<LeaderboardWindowLook>().build = buildLeaderboard;
    world.state<NoticeWindowLook>().build = buildNotice;
}

}  // namespace hm
