/*
 * Puts a loaded leaderboard page on screen as a window object and takes it away again. open()
 * refills a window that is still in use or creates a new one, notes which view the player came
 * from and sends the camera over. show() writes the page into the text labels, and lines() reads
 * those same labels back, so it tells what is displayed and not what the page held. Closing takes
 * two steps: Close() sets a flag and sends the camera back, and update() destroys the object once
 * the camera has left the windows band.
 */
#include "persistence/leaderboard_window.hpp"

#include "board/board_names.hpp"
#include "platform/game_object.hpp"
#include "platform/game_services.hpp"
#include "platform/log.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

// The camera height by which open() recognises the level select. The comparison is exact, and
// other heights outside the windows band return to the main menu.
constexpr float kLevelSelectY = -50.4f;

}  // namespace

const MessageTable* LeaderboardWindow::messages() const {
    static const MessageTable table =
        MessageTable::of<LeaderboardWindow>({{"Close", &LeaderboardWindow::Close}});
    return &table;
}

void LeaderboardWindow::Close() {
    // A second tap during the fade must not send the camera off again.
    if (closing) return;
    closing = true;
    // Without a camera object nothing would move and update() might wait forever, so the window
    // goes at once.
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "MoveToPos", returnView);
    else
        scene().destroy(gameObject());
}

void LeaderboardWindow::update() {
    // Kept until the screen is dark and the camera has moved, so the fade shows it going.
    if (closing && world().camera().position.y != kBandY) scene().destroy(gameObject());
}

void LeaderboardWindow::show(const LeaderboardPage& page) {
    // A reference without an object or label is skipped, so a look may leave parts of the window
    // out.
    auto set = [this](ObjectRef ref, const std::string& text, Color color) {
        if (GameObject* o = scene().get(ref))
            if (auto* label = o->get<TextLabel>()) {
                label->text = text;
                label->color = color;
            }
    };
    auto light = [this](ObjectRef ref, bool on) {
        if (GameObject* o = scene().get(ref)) o->setActive(on);
    };
    bool ownListed = false;
    // Runs over the window's rows, not the page: entries beyond the last row are left out, and
    // spare rows are blanked so a refill shows no text of the previous page.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i >= page.top.size()) {
            for (ObjectRef r : {row.rank, row.name, row.total}) set(r, "", ink);
            light(row.highlight, false);
            continue;
        }
        const LeaderboardEntry& e = page.top[i];
        const bool mine = page.own && e.player == page.own->player;
        // Decides which line gets the highlight. If the player is third in the list, that row is
        // lit and the own line stays plain; at rank 35 with 20 rows no row matches, and the own
        // line is lit instead.
        ownListed = ownListed || mine;
        const Color c = mine ? ownInk : ink;
        set(row.rank, std::to_string(e.rank) + ".", c);
        set(row.name, e.player, c);
        set(row.total, std::to_string(e.score), c);
        light(row.highlight, mine);
    }
    if (!page.own) {
        set(own.name, "No total reported yet", ink);
        light(own.highlight, false);
    } else {
        set(own.name,
            "Your rank " + std::to_string(page.own->rank) + ", total " +
                std::to_string(page.own->score),
            ownListed ? ink : ownInk);
        light(own.highlight, !ownListed);
    }
}

std::vector<LeaderboardWindow::Line> LeaderboardWindow::lines() const {
    auto text = [this](ObjectRef ref) {
        GameObject* o = scene().get(ref);
        const auto* label = o ? o->get<TextLabel>() : nullptr;
        return label ? label->text : std::string();
    };
    auto lit = [this](ObjectRef ref) {
        GameObject* o = scene().get(ref);
        return o && o->activeSelf();
    };
    std::vector<Line> out;
    for (const Row& row : rows) {
        const std::string rank = text(row.rank);
        // An empty row counts only when it is lit: a highlight left behind would show.
        if (rank.empty() && !lit(row.highlight)) continue;
        out.push_back({rank + " " + text(row.name) + " " + text(row.total), lit(row.highlight)});
    }
    // Added even when its text is empty, so the result has at least one line and the own line is
    // the last.
    out.push_back({text(own.name), lit(own.highlight)});
    return out;
}

LeaderboardWindow* LeaderboardWindow::open(World& world, const LeaderboardPage& page) {
    Scene& scene = world.scene();
    // A window that is already closing is not refilled, since update() is about to destroy it. The
    // page then has to pass the checks below like a new one.
    if (GameObject* existing = scene.find(kName))
        if (auto* window = existing->get<LeaderboardWindow>(); window && !window->closing) {
            window->show(page);
            return window;
        }
    // The page may come seconds after the tap: by then the player may be in a level or in
    // another window, and is not taken away from it.
    const float y = world.camera().position.y;
    if (y == kBandY || scene.findWithTag(board::kTagLevel)) {
        debugLog("leaderboard: the page arrived while a level or a window is open; not shown");
        return nullptr;
    }
    const LeaderboardWindowLook& look = world.state<LeaderboardWindowLook>();
    // Set by the build function while instantiate() runs. The look fills in the window's
    // references there too, which show() needs afterwards.
    LeaderboardWindow* made = nullptr;
    scene.instantiate(Template{kName,
                               [&made, &look](GameObject& o) {
                                   o.setTag(kTag);
                                   auto& window = o.add<LeaderboardWindow>();
                                   if (look.build) look.build(o, window);
                                   made = &window;
                               }},
                      {6.0f, kBandY, 0});
    // Uses the height read before the camera was sent away; afterwards the origin could no longer
    // be told.
    made->returnView = y == kLevelSelectY ? "LevelSelect" : "MainMenu";
    made->show(page);
    if (GameObject* cam = scene.findWithTag(board::kTagMainCamera))
        scene.send(*cam, "MoveToPos", std::string("Leaderboard"));
    return made;
}

}  // namespace hm
