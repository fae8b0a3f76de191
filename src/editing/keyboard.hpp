#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/input.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

// The keyboard: every shortcut does what its on-screen control does, by sending "Press" with
// that control's name to the main camera object, where the button dispatcher runs the control's
// command with its conditions and sounds. Undo and redo go to the edit history; sharing puts the
// board's solution string on the clipboard, or one from the clipboard onto the board; F11
// switches the window to fullscreen and back.
//
//   Space play, F fast play, S single step, Esc stop (or close the open window), Q/E turn left
//   or right, X switch, P phase mode, [ and ] order down and up, Delete remove, 1/2 versions A
//   and B, Ctrl+C copy, Ctrl+V paste, Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo,
//   Ctrl+Shift+C share the board, Ctrl+Shift+V put a shared board on this one, F11 fullscreen.
//
// The keys follow the button dispatcher: while it is switched off (a view change, the results
// tally, a tutorial step) no key does anything, as no tap would.
class Keyboard : public Behaviour {
  public:
    // The one-line message after sharing; cleared after messageSeconds.
    ObjectRef messageLabel;
    float messageSeconds = 4.0f;
    // The longest text taken from the clipboard.
    static constexpr std::size_t kMaxClipboardText = 64 * 1024;

    const MessageTable* messages() const override;
    void awake() override;
    void update() override;
    // No key and no message on show: nothing to do.
    int quietFrames(float, int) const override;

    void ShareCopy();
    void SharePaste();

    // The message shown last ("" before any).
    const std::string& lastMessage() const { return lastMessage_; }

  private:
    bool inputOff();
    void press(const char* control);
    void handle(Key key, KeyMods mods);
    void show(const std::string& message);

    ComponentRef<TextLabel> label_;
    std::string lastMessage_;
    float shownFor_ = -1;
};

}  // namespace hm
