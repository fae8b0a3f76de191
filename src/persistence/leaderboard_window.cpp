#include "persistence/leaderboard_window.hpp"

#include "persistence/game_services_client.hpp"
#include "platform/game_object.hpp"
#include "platform/game_services.hpp"
#include "platform/render_components.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

constexpr float kRowHeight = 0.62f;

GameObject& textRow(Scene& scene, GameObject& parent, const std::string& name, float y,
                    float height) {
    GameObject& o = scene.createChild(parent, name);
    o.setLocalPosition({0, y, 0});
    auto& t = o.add<TextLabel>();
    t.height = height;
    t.color = {1, 1, 1, 1};
    return o;
}

}  // namespace

const MessageTable* LeaderboardWindow::messages() const {
    static const MessageTable table =
        MessageTable::of<LeaderboardWindow>({{"Close", &LeaderboardWindow::Close}});
    return &table;
}

void LeaderboardWindow::Close() {
    scene().destroy(gameObject());
}

void LeaderboardWindow::show(const LeaderboardPage& page) {
    auto setText = [this](ObjectRef ref, const std::string& text) {
        if (GameObject* o = scene().get(ref))
            if (auto* label = o->get<TextLabel>()) label->text = text;
    };
    const std::string me = page.own ? page.own->player : std::string();
    bool ownListed = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < page.top.size()) {
            const LeaderboardEntry& e = page.top[i];
            const bool mine = page.own && e.player == me;
            ownListed = ownListed || mine;
            setText(rows[i], leaderboardLine(e.rank, e.player, e.score, mine));
        } else {
            setText(rows[i], "");
        }
    }
    if (!page.own) {
        setText(own, "No total reported yet");
    } else {
        const std::string line = "Your rank " + std::to_string(page.own->rank) + ", total " +
                                 std::to_string(page.own->score);
        setText(own, ownListed ? line : "<color=#FFD54FFF>" + line + "<color=#FFFFFFFF>");
    }
}

LeaderboardWindow& LeaderboardWindow::open(World& world, const LeaderboardPage& page) {
    Scene& scene = world.scene();
    if (GameObject* existing = scene.find(kName))
        if (auto* window = existing->get<LeaderboardWindow>()) {
            window->show(page);
            return *window;
        }
    LeaderboardWindow* made = nullptr;
    scene.instantiate(
        Template{kName,
                 [&made](GameObject& o) {
                     auto& window = o.add<LeaderboardWindow>();
                     Scene& sc = o.scene();
                     window.title = textRow(sc, o, "Title", 7.2f, 0.7f).ref();
                     for (int i = 0; i < kRows; ++i)
                         window.rows.push_back(textRow(sc, o, "Row" + std::to_string(i + 1),
                                                       6.2f - kRowHeight * i, 0.45f)
                                                   .ref());
                     window.own =
                         textRow(sc, o, "Own", 6.2f - kRowHeight * kRows - 0.3f, 0.5f).ref();
                     made = &window;
                 }},
        {6.0f, kBandY, 0});
    if (GameObject* t = scene.get(made->title))
        if (auto* label = t->get<TextLabel>()) label->text = "LEADERBOARD";
    made->show(page);
    return *made;
}

}  // namespace hm
