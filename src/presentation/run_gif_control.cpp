#include "presentation/run_gif_control.hpp"

#include <cstdlib>

#include "board/board_names.hpp"
#include "editing/board_edit.hpp"
#include "persistence/data_manager.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/run_gif_seam.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

void RunGifControl::onEnable() {
    // Each solve starts with an empty line: an old message would name another run's file.
    show("");
}

int RunGifControl::quietFrames(float, int) const {
    return !waiting_ && world().input().pointerIdle() ? kAlwaysQuiet : 0;
}

void RunGifControl::update() {
    if (waiting_) {
        if (const std::optional<RunGifOutcome> done = pollRunGif(world())) {
            waiting_ = false;
            report(*done);
        }
    }
    const Input& in = world().input();
    if (!in.pointerWentDown) return;
    TriggerArea* area =
        world().physics().overlapPoint(pointerWorld(world()), 1u << board::kControlsLayer);
    if (!area || area->gameObject().name() != kControlName) return;
    // Only this panel's own control: another panel could carry one of the same name.
    for (const GameObject* o = &area->gameObject(); o; o = o->parent())
        if (o == &gameObject()) return Save();
}

void RunGifControl::report(const RunGifOutcome& outcome) {
    const std::string where = shortPathForDisplay(outcome.path, std::getenv("HOME"));
    if (outcome.pending) return show("Saving to " + where);
    if (!outcome.saved) return show("Not saved: " + outcome.error);
    show("Saved to " + where);
}

void RunGifControl::Save() {
    // One picture at a time: a second tap while one is being made changes nothing.
    if (waiting_) return;
    GameObject* holder = scene().findWithTag(board::kTagDataManager);
    DataManager* dm = holder ? holder->get<DataManager>() : nullptr;
    const std::string arrangement = dm ? dm->boardSolutionString() : std::string();
    if (arrangement.empty()) return show("No run to save");
    const RunGifOutcome outcome =
        saveRunGif(world(), {DataManager::currentLevel(world()), arrangement});
    waiting_ = outcome.pending;
    report(outcome);
}

void RunGifControl::show(const std::string& text) {
    if (GameObject* o = scene().get(status))
        if (auto* label = o->get<TextLabel>()) label->text = text;
}

}  // namespace hm
