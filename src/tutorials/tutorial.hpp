#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/arg.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class GameObject;
class Scene;
class TriggerArea;

inline constexpr const char* kTagTutorial = "Tutorial";

// The step machine every tutorial script runs on. Once the level has faded in, `StartTutorial`
// hands the input to the script: it switches the normal tap handlers off, shows one hint at a
// time, waits for the one action the current step expects and then performs the matching
// command itself by the same named messages the normal handlers send. The options controls are
// served here every frame, before the script's step, because the normal dispatcher is off.
//
// A script derives from this class, sets up its board in begin() and runs its table in step();
// placements reach it through placed(). Steps only move forward.
class Tutorial : public Behaviour {
  public:
    // A Stop tap counts only below this height: on the run-control row with the play panel in
    // place. The row stands at 4.3 and a run button reaches 0.73 above it. The height is in the
    // play panel's own frame, which a UI scale above 100% grows or moves.
    static constexpr float kStopTapLimitY = 5.1f;
    // The placement hint comes back this long after a release that placed nothing expected.
    static constexpr float kHintReturnSeconds = 2.0f;

    int grid = 1536;
    int buttons = 8192;
    int unitLayer = 2048;
    int part = 0;
    float timer = 0;
    bool timerStart = false;
    bool calc = false;
    int counter = 0;
    ObjectRef tap1;
    Vec2 pos{};
    // marker1 .. marker7 and grid1 .. grid7, index 0 holding number 1.
    std::array<ObjectRef, 7> markers{};
    std::array<ComponentRef<TriggerArea>, 7> grids{};
    ObjectRef selectedGo, currentSelected;
    // The hint objects by name, and for those drawn over a control, the control's name.
    std::map<std::string, ObjectRef> hints;
    std::map<std::string, std::string> hintControls;

    const MessageTable* messages() const override;
    void update() override;
    void onTriggerEnter(GameObject& other) override;
    int quietFrames(float, int) const override;

    void StartTutorial();
    // Ends the script where it stands: hints away, locked cells free, the normal handlers on,
    // the board left as it is. The options window's "Skip tutorial" sends it.
    void SkipTutorial();

    bool started() const { return started_; }
    // Finished, skipped or left: nothing more happens.
    bool ended() const { return ended_; }
    // Whether the script holds the input while it runs; the tip scripts only open a window.
    virtual bool takesInput() const { return true; }
    bool running() const { return started_ && !ended_; }
    bool hintShown(std::string_view name) const;

  protected:
    virtual void begin() = 0;
    virtual void step() = 0;
    // A module of tag "Unit" has begun to overlap the tutorial's area.
    virtual void placed(GameObject& /*module*/) {}
    // More controls a script serves on every touch-down, beside the options controls.
    virtual void serveControls() {}

    // Events of the current frame.
    // A touch-down whose button-layer hit is the control of that name.
    bool tappedControl(std::string_view name) const;
    // A touch-up on a module of that name; with an order number, only that module (its number
    // is kept in `counter`).
    GameObject* tappedModule(std::string_view name, int order = 0);
    // A tap on "Stop_icon" low enough to count.
    bool stopTapped() const;
    bool touchedDown() const;
    bool touchedUp() const;
    // The placement hint loop of a placement step.
    void placementHintLoop(std::string_view hint);

    // Actions.
    void show(std::string_view hint);
    void hide(std::string_view hint);
    // DONE tapped in a script's usual order: the DONE hint off, the play menu back, the Play
    // hint on, and the select sound.
    void okToPlayMenu();
    void setStopwatch(float seconds, bool running) {
        timer = seconds;
        timerStart = running;
    }
    // Switches off the cell under anchor `marker` and remembers it as grid `slot`.
    void lockAnchor(int marker, int slot);
    void lock(int slot);
    void unlock(int slot);
    void setHandlers(bool dragging, bool placing, bool commands);
    void setPlacing(bool on);
    void camera(std::string_view message, const Arg& arg = {});
    void sound(const char* request);
    void toObject(ObjectRef target, std::string_view message, const Arg& arg = {});
    void toTag(std::string_view tag, std::string_view message, const Arg& arg = {});
    // The module-tap selection: Select, the select sound, the module panel for it, Select again.
    void selectModule(GameObject& module);
    // The last step of every script: a tap on the results panel's "OK" starts the score
    // counting. True on that tap.
    bool finishOnOk();
    // The usual start of a placement script: dragging and commands off, placing on.
    void startPlacement();

  private:
    void serveOptions();
    void followControls();
    void end();

    bool started_ = false;
    bool ended_ = false;
    std::string downHit_;  // the control under this frame's touch-down
};

// Whether a script holds the input of the level on screen now.
bool tutorialHoldsInput(const Scene& scene);

}  // namespace hm
