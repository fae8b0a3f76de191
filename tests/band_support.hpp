#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/cell_state.hpp"
#include "editing/buttons.hpp"
#include "goals/level_units.hpp"
#include "modules/flag.hpp"
#include "persistence/data_manager.hpp"
#include "platform/animator.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "test_support.hpp"

namespace hm::test {

// A drawn plate's box in the world, named for its object.
struct Plate {
    std::string name;
    Vec2 lo, hi;
};

// Sharing area, not just an edge.
inline bool overlaps(const Plate& a, const Plate& b) {
    constexpr float kTouch = 1e-3f;
    return a.lo.x < b.hi.x - kTouch && b.lo.x < a.hi.x - kTouch && a.lo.y < b.hi.y - kTouch &&
           b.lo.y < a.hi.y - kTouch;
}

inline Plate plateOf(const GameObject& o, const SpriteRenderer& sr) {
    const Vec2 s = o.lossyScale();
    const Vec2 half{std::fabs(sr.size.x * s.x) * 0.5f, std::fabs(sr.size.y * s.y) * 0.5f};
    return {o.name(), o.position().xy() - half, o.position().xy() + half};
}

// Every drawn plate below o (o too), where it is now.
inline void collectPlates(const GameObject& o, std::vector<Plate>& out) {
    if (!o.activeInHierarchy()) return;
    if (const auto* sr = o.get<SpriteRenderer>(); sr && sr->enabled())
        out.push_back(plateOf(o, *sr));
    for (const GameObject* c : o.children()) collectPlates(*c, out);
}

// A board in the middle of the game band, clear of the palette and panels below it: columns
// 1 to 4, rows 7 to 9, with the generator and the collector apart in columns 0 and 5.
inline LevelDescription bandBoard(int levelNumber = 30) {
    std::vector<LevelCell> cells;
    for (int k = 1; k <= 4; ++k)
        for (int j = 7; j <= 9; ++j) cells.push_back({k, j});
    LevelDescription d = smallBoard(cells, {0, 7}, sides({1}), {5, 9}, sides({1}));
    d.level = levelNumber;
    d.LUnits = 7;
    return d;
}

// The real game, driven only through the pointer at world points.
struct BandGame {
    MemorySettingsStore store;
    std::unique_ptr<GameSession> s;

    explicit BandGame(const LevelDescription& d, const std::string& arrangement = "") {
        s = std::make_unique<GameSession>(std::filesystem::path{}, &store);
        s->openLevel(d, arrangement);
        settle();
    }

    Scene& scene() const { return s->scene(); }
    long long now() const { return s->world().frameCount(); }
    void settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) s->step();
    }
    Vec2 where(const std::string& name) const {
        GameObject* o = scene().find(name);
        return o ? o->position().xy() : Vec2{-100, -100};
    }
    void tap(Vec2 p, int settleFrames = 30) {
        s->headless().tapWorld(now(), p);
        settle(settleFrames);
    }
    void press(const std::string& control) { tap(where(control)); }
    // Press at one point, move over `steps` frames, release at the other.
    void drag(Vec2 from, Vec2 to, int steps = 8) {
        const long long f = now();
        s->headless().add({f, PointerEvent::Kind::Down, from, true});
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            s->headless().add({f + i, PointerEvent::Kind::Move, from + (to - from) * t, true});
        }
        s->headless().add({f + steps + 1, PointerEvent::Kind::Up, to, true});
        settle(steps + 30);
    }
    void place(const std::string& icon, Vec2 cell) { drag(where(icon), cell); }
    GameObject* module(Vec2 p) const { return objectAt(scene(), board::kTagUnit, p); }
    int order(Vec2 p) const {
        GameObject* m = module(p);
        auto* f = m ? m->get<Flag>() : nullptr;
        return f ? f->counter : -1;
    }
    int sound(const std::string& request) const { return s->sound().count(request); }
    Buttons& buttons() const { return *scene().findWithTag(board::kTagMainCamera)->get<Buttons>(); }
    bool unitMenuActive() const {
        GameObject* m = scene().findWithTag(board::kTagUnitMenu);
        return m && m->get<Animator>()->getBool("UnitMenuActive");
    }
    int playMenuParam() const {
        return scene().findWithTag(board::kTagPlayMenu)->get<Animator>()->getInt("PlayMenu");
    }
    std::string board() const { return s->dataManager().boardSolutionString(); }
    std::size_t moduleCount() const { return scene().countWithTag(board::kTagUnit); }
};

}  // namespace hm::test
