/*
 * Turns presses on named controls into messages and edits for the selected module, the camera, the
 * data manager and the menus. A press comes from the pointer, through update, or by name, through
 * Press; both end in runCommand, which finds the row in kRows, tests its conditions and runs its
 * action. SelectedUnit must come before the module commands, as unit, unitCounter and pMode carry
 * the selection between them. Level buttons and page markers have their own paths: levelTap waits
 * for the release, and pageMarker follows the held pointer.
 */
#include "editing/buttons.hpp"

#include <cmath>

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "board/run_state.hpp"
#include "editing/board_edit.hpp"
#include "editing/drag.hpp"
#include "editing/drop.hpp"
#include "modules/flag.hpp"
#include "persistence/current_page.hpp"
#include "persistence/level_button.hpp"
#include "persistence/level_record.hpp"
#include "persistence/notice_window.hpp"
#include "persistence/part_selector.hpp"
#include "platform/animator.hpp"
#include "platform/log.hpp"
#include "platform/open_link.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {

// NoRun refuses a control while the run state says onTest. NotCombiner refuses it while the
// selected module is a combiner, which has no place in the module order.
enum class Condition { None, NoRun, NotCombiner };

using Action = void (*)(Buttons&, GameObject* control);

// Action is a plain function pointer, so the lambdas in the table cannot capture and must work
// from their two arguments. runCommand takes the first row with a matching name; a second row with
// the same name would never run.
struct Row {
    const char* name;
    Condition condition;
    bool needsUnit;  // a module panel command: nothing to act on once the module is gone
    Action act;
};

void click(Buttons& b, GameObject* control) {
    if (control) b.scene().send(*control, "Click");
}
void sound(Buttons& b, const char* request) {
    requestSound(b.world(), request);
}
// As in the next three helpers, a message for a tagged object that is absent from the scene is
// dropped, and the action carries on with its next step.
void camera(Buttons& b, const char* message, const Arg& arg = {}) {
    if (GameObject* cam = b.scene().findWithTag(board::kTagMainCamera))
        b.scene().send(*cam, message, arg);
}
void dataManager(Buttons& b, const char* message, const Arg& arg = {}) {
    if (GameObject* dm = b.scene().findWithTag(board::kTagDataManager))
        b.scene().send(*dm, message, arg);
}
void playMenu(Buttons& b, const char* message) {
    if (GameObject* pm = b.scene().findWithTag(board::kTagPlayMenu)) b.scene().send(*pm, message);
}
void tagged(Buttons& b, const char* tag, const char* message) {
    if (GameObject* o = b.scene().findWithTag(tag)) b.scene().send(*o, message);
}
void view(Buttons& b, const char* name) {
    camera(b, "MoveToPos", std::string(name));
}
void tip(Buttons& b, const char* name) {
    camera(b, "ShowTip", std::string(name));
}
// A link is opened only when its setting passed the pattern; a bad setting opens nothing.
void link(Buttons& b, const std::string& url) {
    if (url.empty()) {
        debugLog("store link not opened: its setting is not a valid name or id");
        return;
    }
    openLink(b.world(), url);
}

// One row per control; the actions run in the order written, as the player hears and sees them.
const Row kRows[] = {
    {"RotateLeft_icon", Condition::NotCombiner, true,
     [](Buttons& b, GameObject* c) {
         b.RotLeft();
         click(b, c);
         sound(b, "RotateButtonPlay");
     }},
    {"RotateRight_icon", Condition::NotCombiner, true,
     [](Buttons& b, GameObject* c) {
         b.RotRight();
         click(b, c);
         sound(b, "RotateButtonPlay");
     }},
    {"RP_icon", Condition::NotCombiner, true,
     [](Buttons& b, GameObject* c) {
         b.scene().send(b.unit, "Switch");
         b.scene().send(b.unit, "GetCurrent");
         click(b, c);
         sound(b, "SwitchChangePlay");
     }},
    {"Quest_icon", Condition::None, true,
     [](Buttons& b, GameObject* c) {
         GameObject* u = b.scene().get(b.unit);
         camera(b, "ShowTip", u ? u->name() : std::string());
         click(b, c);
         sound(b, "OptionsPlay");
     }},
    {"Trash_icon", Condition::None, true,
     [](Buttons& b, GameObject* c) {
         b.Trash();
         click(b, c);
     }},
    {"PhaseModeP1P2", Condition::NotCombiner, true,
     [](Buttons& b, GameObject*) {
         b.ChangePhaseMode();
         sound(b, "pModePlay");
     }},
    {"OK_icon", Condition::None, false,
     [](Buttons& b, GameObject* c) {
         b.ActivatePlayMenu();
         click(b, c);
         sound(b, "SelectPlay");
     }},
    {"OrderUp_icon", Condition::NotCombiner, true,
     [](Buttons& b, GameObject* c) {
         click(b, c);
         b.OrderUp();
         sound(b, "OrderChangePlay");
     }},
    {"OrderDown_icon", Condition::NotCombiner, true,
     [](Buttons& b, GameObject* c) {
         click(b, c);
         b.OrderDown();
         sound(b, "OrderChangePlay");
     }},
    {"OpenA", Condition::NoRun, false,
     [](Buttons& b, GameObject*) {
         dataManager(b, "Save", 1);
         sound(b, "PartChangePlay");
     }},
    {"OpenB", Condition::NoRun, false,
     [](Buttons& b, GameObject*) {
         dataManager(b, "Save", 2);
         sound(b, "PartChangePlay");
     }},
    {"CopyPaste", Condition::NoRun, false,
     [](Buttons& b, GameObject*) {
         dataManager(b, "CopyPaste");
         sound(b, "PartChangePlay");
     }},
    {"DeleteAll", Condition::NoRun, false,
     [](Buttons& b, GameObject* c) {
         click(b, c);
         dataManager(b, "DeleteAll");
         sound(b, "DeletePlay");
     }},
    {"Play1_icon", Condition::None, false,
     [](Buttons& b, GameObject* c) {
         camera(b, "Play");
         click(b, c);
     }},
    {"Play2_icon", Condition::None, false,
     [](Buttons& b, GameObject* c) {
         camera(b, "SpeedPlay");
         click(b, c);
     }},
    {"StepPlay_icon", Condition::None, false,
     [](Buttons& b, GameObject* c) {
         camera(b, "PlayStep");
         click(b, c);
     }},
    {"Stop_icon", Condition::None, false,
     [](Buttons& b, GameObject* c) {
         click(b, c);
         camera(b, "Stop");
         sound(b, "StopButtonPlay");
     }},
    // The results panel and the help windows.
    {"OK", Condition::None, false,
     [](Buttons& b, GameObject*) {
         if (GameObject* cam = b.scene().findWithTag(board::kTagMainCamera)) {
             if (auto* d = cam->get<Drag>()) d->setEnabled(false);
             if (auto* d = cam->get<Drop>()) d->setEnabled(false);
         }
         // With the component disabled, takesPress refuses further presses by name until something
         // enables it again.
         b.setEnabled(false);
         playMenu(b, "StartCalc");
         sound(b, "pModePlay");
     }},
    {"Back_icon", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "LevelButtonPlay");
         playMenu(b, "DeactivateLevelUnitsAnim");
         playMenu(b, "ActivateIcons");
         if (b.anim2) b.anim2->setInt("PlayMenu", 2);
         camera(b, "Stop");
     }},
    {"CloseTip", Condition::None, false,
     [](Buttons& b, GameObject*) {
         camera(b, "CloseTip");
         sound(b, "OptionsPlay");
     }},
    // Help windows of the game view.
    {"Level26Tip", Condition::NoRun, false, [](Buttons& b, GameObject*) { tip(b, "Level26Tip"); }},
    {"UnitBTip", Condition::NoRun, false, [](Buttons& b, GameObject*) { tip(b, "UnitBTip"); }},
    {"MMTip", Condition::NoRun, false, [](Buttons& b, GameObject*) { tip(b, "MovingModules"); }},
    {"SpeedPlayTip", Condition::NoRun, false,
     [](Buttons& b, GameObject*) { tip(b, "SpeedPlayTip"); }},
    {"pModeTip", Condition::NoRun, false, [](Buttons& b, GameObject*) { tip(b, "pModeTip"); }},
    // Navigation, options, cloud and the store links.
    {"playButton1", Condition::None, false,
     [](Buttons& b, GameObject*) {
         view(b, "LevelSelect");
         sound(b, "LevelButtonPlay");
     }},
    {"CloudDownload", Condition::None, false,
     [](Buttons& b, GameObject*) {
         view(b, "CloudDownload");
         sound(b, "OptionsPlay");
     }},
    {"CloudUpload", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "OptionsPlay");
         dataManager(b, "CloudUpload");
         noticeWhenCloudOff(b.world(), "SAVE TO CLOUD", "Nothing was sent to the cloud.");
     }},
    {"Download", Condition::None, false,
     [](Buttons& b, GameObject*) {
         tagged(b, "Options", "StartSync");
         sound(b, "OptionsPlay");
     }},
    {"Cancel", Condition::None, false,
     [](Buttons& b, GameObject*) {
         view(b, "LevelSelect");
         sound(b, "OptionsPlay");
     }},
    {"Leaderboard", Condition::None, false,
     [](Buttons& b, GameObject*) {
         dataManager(b, "LogIn");
         dataManager(b, "ShowLeaderboard");
         sound(b, "OptionsPlay");
     }},
    {"CloseLeaderboard", Condition::None, false,
     [](Buttons& b, GameObject*) {
         tagged(b, "Leaderboard", "Close");
         sound(b, "OptionsPlay");
     }},
    {"Options", Condition::None, false, [](Buttons& b, GameObject*) { tip(b, "Options"); }},
    {"mOptions", Condition::None, false, [](Buttons& b, GameObject*) { tip(b, "mOptions"); }},
    {"CloseOptions", Condition::None, false,
     [](Buttons& b, GameObject*) {
         camera(b, "CloseTip");
         sound(b, "OptionsPlay");
     }},
    {"ClosemOptions", Condition::None, false,
     [](Buttons& b, GameObject*) {
         camera(b, "CloseTip");
         sound(b, "OptionsPlay");
     }},
    {"Exit", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "OptionsPlay");
         camera(b, "Stop");
         // Sent after Stop and without a score; kNoScore is the value that prepareLevel turns into
         // a best of 0 when it finds it in a record.
         dataManager(b, "SaveLevel", kNoScore);
         view(b, "LevelSelect");
     }},
    {"ExitToMainMenu", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "OptionsPlay");
         view(b, "MainMenu");
     }},
    {"MoreGames", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "OptionsPlay");
         link(b, publisherSearchLink(b.publisherName));
     }},
    {"Like", Condition::None, false,
     [](Buttons& b, GameObject*) {
         sound(b, "OptionsPlay");
         link(b, appDetailsLink(b.appId));
     }},
};

}  // namespace

void Buttons::awake() {
    if (GameObject* o = scene().get(ordedDigits)) text = o->get<TextLabel>();
    if (GameObject* o = scene().get(LevelMaxScore)) {
        // The label with the known name is preferred. Without that object the first label in the
        // hierarchy is used, and if none is found the score methods skip the text.
        GameObject* value = o->findDescendant("LevelMaxScoreText");
        LevelMaxScoreText = value ? value->get<TextLabel>() : o->getInChildren<TextLabel>();
    }
}

const MessageTable* Buttons::messages() const {
    static const MessageTable table = MessageTable::of<Buttons>({
        {"Press", &Buttons::Press},
        {"SelectedUnit", &Buttons::SelectedUnit},
        {"ActivatePlayMenu", &Buttons::ActivatePlayMenu},
        {"UpdateCounter", &Buttons::UpdateCounter},
        {"SetOrderCounter", &Buttons::SetOrderCounter},
        {"RotLeft", &Buttons::RotLeft},
        {"RotRight", &Buttons::RotRight},
        {"ChangePhaseMode", &Buttons::ChangePhaseMode},
        {"OrderUp", &Buttons::OrderUp},
        {"OrderDown", &Buttons::OrderDown},
        {"Trash", &Buttons::Trash},
        {"LevelMaxScoreCheck", &Buttons::LevelMaxScoreCheck},
        {"FullResetLevel", &Buttons::FullResetLevel},
        {"BackTutor", &Buttons::BackTutor},
    });
    return &table;
}

void Buttons::start() {
    if (GameObject* cam = mainCamera())
        if (auto* d = cam->get<Drag>())
            if (GameObject* menu = scene().get(d->UnitMenu)) anim = menu->get<Animator>();
    if (GameObject* o = scene().get(PlayMenu)) anim2 = o->get<Animator>();
    if (GameObject* o = scene().get(Bars)) anim3 = o->get<Animator>();
}

GameObject* Buttons::unitObject() const {
    return scene().get(unit);
}

GameObject* Buttons::mainCamera() const {
    return scene().findWithTag(board::kTagMainCamera);
}

void Buttons::toCamera(const char* message, const Arg& arg) {
    if (GameObject* cam = mainCamera()) scene().send(*cam, message, arg);
}

void Buttons::toTag(const char* tag, const char* message, const Arg& arg) {
    if (GameObject* o = scene().findWithTag(tag)) scene().send(*o, message, arg);
}

TriggerArea* Buttons::controlAt(Vec2 p) const {
    return world().physics().overlapPoint(p, static_cast<std::uint32_t>(buttons));
}

// update acts on nothing but the pointer's state, so an idle pointer leaves it without work.
// Anything added to update that does not depend on the pointer needs a change here too.
int Buttons::quietFrames(float, int) const {
    return world().input().pointerIdle() ? kAlwaysQuiet : 0;
}

void Buttons::update() {
    Input& in = world().input();
    if (in.pointerIsDown || in.pointerWentDown) {
        pos = pointerWorld(world());
        // While the pointer is held, tap1 follows it but tempPos1 keeps the place of the control
        // first pressed. Sliding from one level button to another therefore gives two different
        // positions, and levelTap rejects it.
        tap1 = controlAt(pos);
    }
    if (in.pointerWentDown) {
        tap1 = controlAt(pos);
        if (TriggerArea* a = tap1.get()) tempPos1 = a->gameObject().position().xy();
    }
    if (in.pointerIsDown || in.pointerWentDown) pageMarker();
    if (in.pointerWentUp) {
        pos2 = pointerWorld(world());
        tap2 = controlAt(pos2);
        if (TriggerArea* a = tap2.get()) tempPos2 = a->gameObject().position().xy();
        levelTap();
    }
    if (in.pointerWentDown) {
        // A fresh lookup, as pageMarker and levelTap have run since the last one and may have
        // changed what lies under the pointer. Commands fire on the press, level buttons on the
        // release.
        tap1 = controlAt(pos);
        if (TriggerArea* a = tap1.get()) {
            GameObject& control = a->gameObject();
            runCommand(control.name(), &control);
        }
    }
}

// Runs in every frame with the pointer down, so it must stay quiet once the wanted page is
// current. With currentPage at 2, a held marker for page 2 sends nothing, while one for page 3
// sends GlideTo with 3 again and again until the record changes.
void Buttons::pageMarker() {
    TriggerArea* a = tap1.get();
    if (!a || a->gameObject().name() != "page") return;
    auto* selector = a->gameObject().get<PartSelector>();
    GameObject* record = scene().get(CurrentPage);
    if (!record) record = scene().findWithTag(kTagCurrentPage);
    // The hm:: prefix is needed: inside the class the member CurrentPage hides the type of the
    // same name.
    auto* current = record ? record->get<hm::CurrentPage>() : nullptr;
    if (!selector || !current) return;
    currentPage = current->currentPage;
    if (selector->page == currentPage) return;
    if (GameObject* pages = scene().findWithTag("PageView"))
        scene().send(*pages, "GlideTo", selector->page);
}

void Buttons::levelTap() {
    TriggerArea* pressed = tap1.get();
    TriggerArea* released = tap2.get();
    if (!pressed || !released || !pressed->gameObject().hasTag(kTagLevelButton)) return;
    // A page that scrolled between press and release moved the button: that was a swipe.
    const Vec2 d = tempPos1 - tempPos2;
    // The limit applies to the squared distance, so a shift of about 0.00001 units is already a
    // swipe.
    if (d.x * d.x + d.y * d.y >= 1e-10f) return;
    GameObject& button = pressed->gameObject();
    if (LevelClickAnim) {
        GameObject& ring = scene().instantiate(*LevelClickAnim, {tempPos1.x, tempPos1.y, 0}, 0);
        // As large as the button, which grows with the UI scale.
        if (auto* sr = ring.get<SpriteRenderer>()) sr->size = sr->size * button.lossyScale().x;
    }
    requestSound(world(), "LevelButtonPlay");
    auto* lb = button.get<LevelButton>();
    const int n = lb ? lb->Level : 0;
    // The ring and the sound have already played by now; a button without a valid level number
    // goes no further.
    if (n < 1 || n > kLevelCount) return;
    // Comes before LoadLevel so that a score check made during loading compares with the new
    // level's best and not with the previous one's.
    prepareLevel(n);
    toTag(board::kTagDataManager, "LoadLevel", n);
    toCamera("MoveToPos", std::string("Game"));
}

// A refusal is silent: no click and no sound. A name without a row does nothing, which lets update
// pass level buttons and page markers through here as well.
void Buttons::runCommand(const std::string& name, GameObject* control) {
    for (const Row& r : kRows) {
        if (name != r.name) continue;
        GameObject* u = unitObject();
        if (r.needsUnit && !u) return;
        if (r.condition == Condition::NoRun && runState(world()).onTest) return;
        if (r.condition == Condition::NotCombiner && u && u->hasTag(board::kTagCombiner)) return;
        r.act(*this, control);
        return;
    }
}

// A press by name has no pointer hit behind it, so this asks for what a real one would need: this
// component enabled, the control active and on the controls layer, and at least one of its areas
// enabled and live. An unknown name gives false.
bool Buttons::takesPress(const std::string& controlName) const {
    if (!enabled()) return false;
    GameObject* control = scene().find(controlName);
    if (!control || !control->activeInHierarchy() || control->layer() != board::kControlsLayer)
        return false;
    for (TriggerArea* a : control->triggerAreas())
        if (a->enabled() && a->isLive()) return true;
    return false;
}

void Buttons::Press(const std::string& controlName) {
    if (!takesPress(controlName)) return;
    runCommand(controlName, scene().find(controlName));
}

// The reference is stored before it is checked, so an empty one clears the selection and the
// module commands stop working. A module without a Flag gets counter 0 and pMode 0; showMode
// ignores that 0, and the mode marks stay as they were.
void Buttons::SelectedUnit(ObjectRef module) {
    unit = module;
    GameObject* u = unitObject();
    if (!u) return;
    auto* flag = u->get<Flag>();
    unitCounter = flag ? flag->counter : 0;
    SetOrderCounter(unitCounter);
    scene().send(*u, "GetCurrent");
    if (anim2) anim2->setInt("PlayMenu", 1);
    if (anim3) anim3->setBool("BarTop", false);
    pMode = flag ? flag->pMode : 0;
    showMode();
}

void Buttons::showMode() {
    if (pMode < 1 || pMode > 3) return;
    setShown(world(), mode1, pMode == 1);
    setShown(world(), mode2, pMode == 2);
    setShown(world(), mode3, pMode == 3);
}

void Buttons::SetOrderCounter(int n) {
    if (text) text->text = std::to_string(n);
}

void Buttons::UpdateCounter() {
    GameObject* u = unitObject();
    if (!u) return;
    auto* flag = u->get<Flag>();
    unitCounter = flag ? flag->counter : 0;
    SetOrderCounter(unitCounter);
    scene().send(*u, "GetCurrent");
}

// The reference in unit is kept, and Trash relies on that: it calls this first and deletes the
// module afterwards. PlayMenu goes to 2, where SelectedUnit had set 1.
void Buttons::ActivatePlayMenu() {
    if (GameObject* u = unitObject()) scene().send(*u, "Deselect");
    if (anim) anim->setBool("UnitMenuActive", false);
    if (anim2) anim2->setInt("PlayMenu", 2);
    if (anim3) anim3->setBool("BarTop", true);
}

// Turns the selected module and snaps the result to one of six directions. A rotation read back as
// 119.9997 rounds to 120 and is stored as exactly 120, while one that rounds to 45 is left alone.
// Select follows Deselect, so the module ends up selected, and GetCurrent comes after the turn.
void Buttons::turn(float degrees) {
    GameObject* u = unitObject();
    if (!u) return;
    u->setRotation(u->rotation() + degrees);
    // Many turns must not drift: an angle within a hair of a step becomes that step exactly.
    const float angle = static_cast<float>(std::nearbyint(normalizeDegrees(u->rotation())));
    if (angle == 0 || angle == 60 || angle == 120 || angle == 180 || angle == 240 || angle == 300)
        u->setRotation(angle);
    scene().send(*u, "Deselect");
    scene().send(*u, "Select");
    scene().send(*u, "GetCurrent");
}

// The panel does not read the new mode back from the module. It steps its own copy 1, 2, 3, 1, so
// whatever handles PhaseMode has to step the same way or the marks will show another mode.
void Buttons::ChangePhaseMode() {
    GameObject* u = unitObject();
    if (!u) return;
    scene().send(*u, "PhaseMode");
    pMode = pMode == 3 ? 1 : pMode + 1;
    showMode();
}

namespace {
int counterOf(GameObject& g) {
    auto* f = g.get<Flag>();
    return f ? f->counter : 0;
}
}  // namespace

// Moves the module one place later by swapping numbers. With three modules and the selected one at
// 1, the module at 2 gets 1 and the selected one gets 2. From the last place it wraps: the module
// at 1 gets 3, the selected one is parked at 4 and then gets 1, and the middle one keeps 2. This
// expects numbers 1 to n without gaps or repeats, and unitCounter equal to the selected module's
// number.
void Buttons::OrderUp() {
    GameObject* u = unitObject();
    if (!u) return;
    const auto units = scene().findAllWithTag(board::kTagUnit);
    const int n = static_cast<int>(units.size());
    const int c = unitCounter;
    unitCounter = c + 1;
    if (c + 1 <= n) {
        for (GameObject* m : units) {
            if (counterOf(*m) == c + 1) scene().send(*m, "SetCounter", c);
            scene().send(*m, "GetCurrent");
        }
    } else {
        unitCounter = 1;
        for (GameObject* m : units) {
            // Read once, before SetCounter can change it. Otherwise a module just moved from 1 to
            // n would also match the second test and end at n + 1.
            const int before = counterOf(*m);
            if (before == 1) scene().send(*m, "SetCounter", n);
            if (before == n) scene().send(*m, "SetCounter", n + 1);
            scene().send(*m, "GetCurrent");
        }
    }
    scene().send(*u, "SetCounter", unitCounter);
    SetOrderCounter(unitCounter);
    scene().send(*u, "GetCurrent");
}

// The mirror of OrderUp: from 2 the selected module swaps with the one at 1, and from 1 it wraps,
// so that of three modules the last gets 1 and the selected one gets 3. Its own number is sent
// after the loop, so for a moment two modules share one.
void Buttons::OrderDown() {
    GameObject* u = unitObject();
    if (!u) return;
    const auto units = scene().findAllWithTag(board::kTagUnit);
    const int n = static_cast<int>(units.size());
    const int c = unitCounter;
    unitCounter = c - 1;
    if (c - 1 >= 1) {
        for (GameObject* m : units) {
            if (counterOf(*m) == c - 1) scene().send(*m, "SetCounter", c);
            scene().send(*m, "GetCurrent");
        }
    } else {
        unitCounter = n;
        for (GameObject* m : units) {
            if (counterOf(*m) == n) scene().send(*m, "SetCounter", 1);
            scene().send(*m, "GetCurrent");
        }
    }
    scene().send(*u, "SetCounter", unitCounter);
    SetOrderCounter(unitCounter);
    scene().send(*u, "GetCurrent");
}

void Buttons::Trash() {
    ActivatePlayMenu();
    GameObject* u = unitObject();
    if (!u) return;
    GameObject* cell = cellUnder(world(), u->position().xy(), grid);
    scene().send(*u, "HideOrder");
    if (cell) {
        // Gives the cell back the tag that chooseCell demands, so a piece can be dropped there
        // again.
        cell->setTag(board::kTagGridCell);
        cell->setLayer(board::kGridCellLayer);
    }
    if (!u->hasTag(board::kTagCombiner)) {
        // Retagged before the renumbering, so that the search for units in ResetAllCounters passes
        // over it. A combiner has no number, and deleting one leaves no gap to close.
        u->setTag(board::kTagTrash);
        ResetAllCounters();
    }
    scene().destroy(*u);
    requestSound(world(), "DeletePlay");
}

// Closes the gap left by a deleted module: with 2 gone from 1, 2, 3, 4, the module at 3 gets 2 and
// the one at 4 gets 3. unitCounter must still hold the deleted module's number.
void Buttons::ResetAllCounters() {
    for (GameObject* m : scene().findAllWithTag(board::kTagUnit)) {
        if (counterOf(*m) > unitCounter) scene().send(*m, "SetCounter", counterOf(*m) - 1);
        scene().send(*m, "GetCurrent");
    }
    toTag(board::kTagLevelUnits, "Check");
}

// With maxPts at 100, a score of 100 changes nothing and 101 shows the splash. maxPts is not
// raised here, so a later check still compares with the best that prepareLevel read.
void Buttons::LevelMaxScoreCheck(int score) {
    if (maxPts >= score) return;
    if (LevelMaxScoreText) LevelMaxScoreText->text = std::to_string(score);
    setShown(world(), LevelMaxScoreSplash, true);
}

void Buttons::FullResetLevel() {
    if (GameObject* level = scene().findWithTag(board::kTagLevel)) {
        level->setTag(board::kTagTrash);
        scene().destroy(*level);
    }
    toTag(board::kTagPlayMenu, "DeactivateLevelUnitsAnim");
    toTag(board::kTagPlayMenu, "ActivateIcons");
    for (GameObject* b : scene().findAllWithTag(board::kTagUnitB)) scene().destroy(*b);
    for (GameObject* b : scene().findAllWithTag(board::kTagUnitA)) scene().destroy(*b);
    if (anim2) anim2->setInt("PlayMenu", 2);
    toTag(board::kTagDataManager, "DeleteAll");
    toCamera("Stop");
}

void Buttons::BackTutor() {
    toTag(board::kTagPlayMenu, "DeactivateLevelUnitsAnim");
    toTag(board::kTagPlayMenu, "ActivateIcons");
    if (anim2) anim2->setInt("PlayMenu", 2);
    toCamera("TutorialStop");
}

void Buttons::prepareLevel(int level) {
    maxPts = 0;
    std::string record(kEmptyRecord);
    // The built-in record is the default for a level without a saved entry, and the whole source
    // when there is no settings store.
    if (SettingsStore* store = world().settings())
        record = store->getString(levelRecordKey(level), builtInRecord(level));
    else
        record = builtInRecord(level);
    const ParsedRecord parsed = parseLevelRecord(record);
    // A record without a score counts as 0, so the first positive score is a new best in
    // LevelMaxScoreCheck.
    maxPts = parsed.record.best == kNoScore ? 0 : parsed.record.best;
    if (LevelMaxScoreText) LevelMaxScoreText->text = std::to_string(maxPts);
    setShown(world(), LevelMaxScoreSplash, false);
    // Level 19 still locks the phase mode and 20 unlocks it; on the next line, 46 hides the copy
    // menu and 47 shows it.
    toTag(board::kTagUnitMenu, level < 20 ? "LockPMode" : "UnLockPMode");
    setShown(world(), CopyPasteMenu, level > 46);
}

}  // namespace hm
