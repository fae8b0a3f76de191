#include "editing/edit_history.hpp"

#include <algorithm>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "persistence/data_manager.hpp"
#include "platform/intern.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* EditHistory::messages() const {
    static const MessageTable table = MessageTable::of<EditHistory>({
        {"Undo", &EditHistory::Undo},
        {"Redo", &EditHistory::Redo},
        {"RecordEdit", &EditHistory::RecordEdit},
    });
    return &table;
}

DataManager* EditHistory::data() {
    if (!data_)
        if (GameObject* o = scene().findWithTag(board::kTagDataManager))
            data_ = o->get<DataManager>();
    return data_.get();
}

EditHistory::Track& EditHistory::track(int version) {
    return tracks_[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)];
}

const std::vector<std::string>& EditHistory::states(int version) const {
    return tracks_[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)].states;
}

std::size_t EditHistory::position(int version) const {
    return tracks_[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)].at;
}

void EditHistory::record(Track& t, const std::string& state) {
    if (!t.states.empty() && t.states[t.at] == state) return;
    // A new edit after undoing forgets the states that could have been redone.
    if (!t.states.empty()) t.states.resize(t.at + 1);
    t.states.push_back(state);
    if (t.states.size() > kMaxStates)
        t.states.erase(t.states.begin(), t.states.begin() + static_cast<std::ptrdiff_t>(
                                                                t.states.size() - kMaxStates));
    t.at = t.states.size() - 1;
}

GameObject* EditHistory::levelOnBoard() const {
    // Asked every frame, a run's too: the tag is interned once, and the first active object
    // carrying it is the one findWithTag would give.
    static const NameId levelTag = internName(board::kTagLevel);
    GameObject* level = nullptr;
    scene().forEachWithTag(levelTag, [&level](GameObject& o) {
        if (!level) level = &o;
    });
    return level;
}

bool EditHistory::observe() {
    DataManager* dm = data();
    GameObject* level = levelOnBoard();
    if (!dm || !level) {
        level_ = {};
        return false;
    }
    if (level->ref() != level_) {
        // Another visit (or another level): what was done before is not this board's past.
        tracks_ = {};
        level_ = level->ref();
        version_ = 0;
    }
    // During a run the modules are away from their cells; the board is the player's again
    // once it has been reset.
    if (runState(world()).onTest) return false;
    const int version = std::clamp(dm->currentVersion, 1, 3);
    // An edit made just before another version was opened is not lost: the version left stored
    // it, and it is recorded when that version is on the board again.
    version_ = version;
    record(track(version), dm->boardSolutionString());
    return true;
}

void EditHistory::update() {
    const Input& in = world().input();
    if (in.pointerIsDown || in.pointerWentUp) return;
    // Nothing is recorded while a run is under way, and a board changed meanwhile (another
    // level opened) is noticed by the first look after it: no need to look every frame.
    if (runState(world()).onTest) return;
    observe();
}

void EditHistory::RecordEdit() {
    observe();
}

bool EditHistory::refused() {
    // A pointer held since an earlier frame may be dragging a piece the rebuild would take
    // away; a press on this very frame is a tap on a control, as the undo and redo buttons are.
    const Input& in = world().input();
    if (in.pointerIsDown && !in.pointerWentDown) return true;
    return !observe();
}

bool EditHistory::canUndo() {
    if (refused()) return false;
    return track(version_).at > 0;
}

bool EditHistory::canRedo() {
    if (refused()) return false;
    const Track& t = track(version_);
    return t.at + 1 < t.states.size();
}

void EditHistory::restore(Track& t) {
    DataManager* dm = data();
    const std::string& state = t.states[t.at];
    // The same path as opening a version: clear, then rebuild from the text.
    dm->DeleteAll();
    dm->strToLoad = state;
    dm->OpenVersion();
    const std::string now = dm->boardSolutionString();
    if (now != state) {
        // A state the board cannot take back whole: keep what it did take, so that the history
        // matches the board and the next frame does not see an edit.
        debugLog("undo: the board rebuilt as \"" + now + "\" from \"" + state + "\"");
        t.states[t.at] = now;
    }
    requestSound(world(), "PartChangePlay");
}

void EditHistory::Undo() {
    if (!canUndo()) return;
    Track& t = track(version_);
    --t.at;
    restore(t);
}

void EditHistory::Redo() {
    if (!canRedo()) return;
    Track& t = track(version_);
    ++t.at;
    restore(t);
}

}  // namespace hm
