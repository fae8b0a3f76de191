#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class DataManager;

// Undo and redo of board edits. A state of the board is its solution string; each version of
// the level keeps its own line of states for as long as the level stays open, and an undo puts
// the earlier state back by rebuilding the board from its string, as opening a version does.
//
// Edits are noticed, not announced: on every frame on which the pointer is free (neither held
// nor released this frame, so that no drag or drop is half done) and no run is under way, the
// board's solution string is compared with the version's current state and a change becomes a
// new state. Whatever changes the board (placing, moving, removing, turning, switching, phase
// mode, reordering, clearing, pasting, opening a version) is thus recorded without the command
// having to say so; `RecordEdit` records at once, for an edit made by message while the pointer
// is held.
//
// Messages (to the main camera object): "Undo", "Redo", "RecordEdit". Undo and redo are refused
// while a run is under way (until the board has been reset), while the pointer is held down from
// an earlier frame (a drag may be under way; the frame of a press, when controls act, is fine)
// and when no level is open.
class EditHistory : public Behaviour {
  public:
    // States kept per version; the oldest go first.
    static constexpr std::size_t kMaxStates = 256;

    const MessageTable* messages() const override;
    void update() override;
    // While nothing changes there is nothing new to record; the last look is taken at the end.
    int quietFrames(float, int) const override { return kAlwaysQuiet; }
    void endQuiet() override { update(); }

    void Undo();
    void Redo();
    void RecordEdit();

    bool canUndo();
    bool canRedo();
    // The states of a version (1 = A, 2 = B, 3 = C) and the index of the one on the board.
    const std::vector<std::string>& states(int version) const;
    std::size_t position(int version) const;

  private:
    struct Track {
        std::vector<std::string> states;
        std::size_t at = 0;
    };

    DataManager* data();
    GameObject* levelOnBoard() const;
    // Brings the history up to the board: a new level visit, a change of version, an edit.
    // False when there is nothing to keep a history of (no level, or a run under way).
    bool observe();
    bool refused();
    void record(Track& t, const std::string& state);
    void restore(Track& t);
    Track& track(int version);

    std::array<Track, 3> tracks_;
    ComponentRef<DataManager> data_;
    ObjectRef level_;
    int version_ = 0;  // the version the history last saw on the board; 0 before a level
};

}  // namespace hm
