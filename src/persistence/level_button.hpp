#pragma once

#include <optional>

#include "persistence/level_record.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

inline constexpr const char* kTagLevelButton = "LevelButton";

// How many modules the best solution behind a record takes: a score is the budget left over, so
// a best of 1..LUnits-1 stands for LUnits - best modules (no run starts without a module). A best
// of 0 says only "the budget or more"; then the fewest modules among the stored versions that
// scored 0 tell it, if any does. Nothing for a record without a best score or one that contradicts
// the budget.
std::optional<int> bestSolutionModules(const LevelRecord& record, int LUnits);

// One button of the level select screen. It starts locked and untappable; the menu's set-up
// opens it, plain or solved with its best score. A level with a par shows "par N" beside the
// score, and a verified best that takes no more modules than par earns the par mark.
class LevelButton : public Behaviour {
  public:
    int Level = 0;
    int LevelsToOpen = 0;
    int Par = 0;     // the fewest modules known for the level; 0 when the level has no par
    int LUnits = 0;  // the level's module budget, which turns a score into a module count
    ObjectRef Locked, UnLocked, Solved;
    ObjectRef LvlCounter, LvlScore, LvlPar, ParMark;
    ComponentRef<TextLabel> LevelCounter, LevelScore, LevelPar;

    void awake() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void OpenLevel();
    void OpenSolvedLevel(int score);
    // The module count of the verified best solution; 0 when it is not known.
    void ShowBestModules(int modules);

  private:
    void open(const char* scoreText, bool solved);
};

}  // namespace hm
