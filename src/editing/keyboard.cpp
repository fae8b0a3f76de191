/*
 * Turns key presses into messages to the main camera object, so that a key runs the same command
 * as the control it stands for. Each frame `update` ages the message on show and then passes each
 * key that went down to `handle`, which settles F11 first, asks `inputOff`, and then tries the
 * Ctrl combinations, Escape and the `kControls` table. Sharing goes through `DataManager` and the
 * clipboard, and its outcomes end in `show`, which fills the label and restarts its clock. That
 * clock is `shownFor_`; a negative value means that no message is on show.
 */
#include "editing/keyboard.hpp"

#include <string_view>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/solution_string.hpp"
#include "platform/clipboard.hpp"
#include "platform/log.hpp"
#include "platform/render_components.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

// Keys without Ctrl and the control each one presses.
struct Binding {
    Key key;
    const char* control;
};
// `handle` searches from the top and stops at the first match, so a second row for the same key
// would have no effect.
constexpr Binding kControls[] = {
    {Key::Space, "Play1_icon"},
    {Key::F, "Play2_icon"},
    {Key::S, "StepPlay_icon"},
    {Key::Q, "RotateLeft_icon"},
    {Key::E, "RotateRight_icon"},
    {Key::X, "RP_icon"},
    {Key::P, "PhaseModeP1P2"},
    {Key::LeftBracket, "OrderDown_icon"},
    {Key::RightBracket, "OrderUp_icon"},
    {Key::Delete, "Trash_icon"},
    {Key::Num1, "OpenA"},
    {Key::Num2, "OpenB"},
};

// The close controls of the windows, tried in this order: the help tips, the options windows,
// the leaderboard and the cloud download panel.
constexpr const char* kCloseControls[] = {"CloseTip", "CloseOptions", "ClosemOptions",
                                          "CloseLeaderboard", "Cancel"};

// The result is a view into the caller's text, which must outlive it. Text made only of blanks
// gives an empty view.
std::string_view trimmed(std::string_view t) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

// Only 1 takes the singular: 0 gives "0 pieces".
std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

DataManager* dataManager(Scene& scene) {
    GameObject* o = scene.findWithTag(board::kTagDataManager);
    return o ? o->get<DataManager>() : nullptr;
}

}  // namespace

const MessageTable* Keyboard::messages() const {
    static const MessageTable table = MessageTable::of<Keyboard>({
        {"ShareCopy", &Keyboard::ShareCopy},
        {"SharePaste", &Keyboard::SharePaste},
    });
    return &table;
}

void Keyboard::awake() {
    if (GameObject* o = scene().get(messageLabel)) label_ = o->get<TextLabel>();
}

bool Keyboard::inputOff() {
    // Whoever answers "Press" is the button dispatcher; when it is off, taps are off.
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    // Without a camera object nothing could receive "Press", so this counts as off too.
    if (!cam) return true;
    static const NameId press = internName("Press");
    // One disabled behaviour that answers "Press" is enough, even if another one is enabled.
    for (Behaviour* b : cam->getAll<Behaviour>())
        if (b->answers(press) && !b->enabled()) return true;
    return false;
}

void Keyboard::press(const char* control) {
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "Press", std::string(control));
}

int Keyboard::quietFrames(float, int) const {
    // The message's clock advances only in `update`, so no frame may be skipped while a message is
    // on show, or it would stay too long.
    if (shownFor_ >= 0) return 0;
    return world().input().keysWentDown ? 0 : kAlwaysQuiet;
}

void Keyboard::update() {
    // The clock moves before the keys are handled, so a message raised by a key on this frame
    // starts at 0 and is first aged on the next one.
    if (shownFor_ >= 0) {
        // Unscaled time keeps the message up equally long whatever the game's time scale is.
        shownFor_ += world().time().unscaledDeltaTime();
        if (shownFor_ > messageSeconds) {
            shownFor_ = -1;
            if (label_) label_->text.clear();
        }
    }
    const Input& in = world().input();
    if (!in.keysWentDown) return;
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (in.keyWentDown[i]) handle(static_cast<Key>(i), in.keyMods[i]);
}

void Keyboard::handle(Key key, KeyMods mods) {
    if (key == Key::F11 && !mods.ctrl) {
        // The window is the player's, whatever the game is doing.
        if (WindowControl* w = windowControl(world())) w->setFullscreen(!w->fullscreen());
        return;
    }
    if (inputOff()) return;
    GameObject* cam = scene().findWithTag(board::kTagMainCamera);
    if (!cam) return;
    // This branch has its own return, so a Ctrl combination never reaches the plain bindings:
    // Ctrl+X does not press "RP_icon".
    if (mods.ctrl) {
        DataManager* dm = dataManager(scene());
        switch (key) {
            case Key::Z:
                scene().send(*cam, mods.shift ? "Redo" : "Undo");
                break;
            case Key::Y:
                if (!mods.shift) scene().send(*cam, "Redo");
                break;
            case Key::C:
                if (mods.shift) {
                    ShareCopy();
                } else if (dm && dm->copyBuffer.empty()) {
                    // The one copy/paste control copies when nothing is copied yet and pastes
                    // otherwise; each key only does its own half.
                    press("CopyPaste");
                }
                break;
            case Key::V:
                if (mods.shift) {
                    SharePaste();
                } else if (dm && !dm->copyBuffer.empty()) {
                    press("CopyPaste");
                }
                break;
            default:
                break;
        }
        return;
    }
    if (key == Key::Escape) {
        // One press of Escape closes one window at most: the first control found wins, and the run
        // is stopped only when none of them is found.
        for (const char* close : kCloseControls) {
            if (scene().find(close)) {
                press(close);
                return;
            }
        }
        press("Stop_icon");
        return;
    }
    for (const Binding& b : kControls) {
        if (b.key != key) continue;
        // Edits by key can follow a drop on the very next frame: let the history see the
        // board as it was before this one.
        scene().send(*cam, "RecordEdit");
        press(b.control);
        return;
    }
}

void Keyboard::show(const std::string& message) {
    lastMessage_ = message;
    debugLog("share: " + message);
    if (label_) label_->text = message;
    shownFor_ = 0;
}

void Keyboard::ShareCopy() {
    DataManager* dm = dataManager(scene());
    // The refusals for a missing or empty board come before `setText`, so they leave the
    // clipboard's contents alone.
    if (!dm || !scene().findWithTag(board::kTagLevel)) return show("No board to share");
    const std::string text = dm->boardSolutionString();
    if (text.empty()) return show("The board is empty: nothing to share");
    if (!clipboard(world()).setText(text)) return show("The clipboard cannot be written");
    const int n = static_cast<int>(parseSolutionString(text).entries.size());
    show("Copied " + plural(n, "piece", "pieces") + " to the clipboard");
}

// Every refusal comes before `DeleteAll`, so text with no readable entry leaves the board as it
// was. Text that is readable in part is pasted, and the message then tells how many entries were
// skipped.
void Keyboard::SharePaste() {
    DataManager* dm = dataManager(scene());
    if (!dm || !scene().findWithTag(board::kTagLevel)) return show("No board to paste onto");
    // The board is the machine's during a run, as for every other edit.
    if (runState(world()).onTest) return show("Stop the run to paste a board");
    const std::optional<std::string> raw = clipboard(world()).text();
    if (!raw || trimmed(*raw).empty()) return show("The clipboard holds no board");
    // The limit is on the raw text, blanks at its ends included, and is applied before the text is
    // copied or parsed.
    if (raw->size() > kMaxClipboardText) return show("The clipboard text is too long for a board");
    const std::string text(trimmed(*raw));
    const ParsedSolution parsed = parseSolutionString(text);
    if (parsed.entries.empty())
        return show("Nothing pasted: " + plural(parsed.skipped, "entry", "entries") +
                    " could not be read");
    // An edit made just before the paste becomes a state of its own, so that undoing the paste
    // comes back to it.
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "RecordEdit");
    // The same path as opening a version: clear the board, rebuild it from the text.
    dm->DeleteAll();
    dm->strToLoad = text;
    dm->OpenVersion();
    // The count is taken from the rebuilt board, not from the parsed entries, so it tells what was
    // really placed. Units and combiners carry different tags and are added up.
    const int placed = static_cast<int>(scene().countWithTag(board::kTagUnit) +
                                        scene().countWithTag(board::kTagCombiner));
    std::string message = "Pasted " + plural(placed, "piece", "pieces") + " from the clipboard";
    if (dm->lastSkipped > 0) message += "; skipped " + plural(dm->lastSkipped, "entry", "entries");
    show(message);
    requestSound(world(), "PartChangePlay");
}

}  // namespace hm
