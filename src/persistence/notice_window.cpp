/*
 * Tells the player things by opening a window in its own band and moving the camera onto it;
 * closing moves the camera back. Three pieces of state live in the World: the look that builds the
 * window, the queue of notices held for the main menu, and the running leaderboard request. Queued
 * notices leave one by one through showWaitingNotice(), while late leaderboard failures open
 * directly if a menu is still in view. The remaining functions turn paths and back end errors into
 * short wording.
 */
#include "persistence/notice_window.hpp"

#include <cstdlib>

#include "board/board_names.hpp"
#include "board/looks.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace hm {
namespace {

// Both heights are compared with == against the camera, so whatever places the camera on a menu
// must use exactly these values. A camera between two views matches neither.
constexpr float kMainMenuY = -80.4f;
constexpr float kLevelSelectY = -50.4f;

// Whether a notice that comes late may still be shown: the player is still on a menu, not in a
// level or a window that the notice would cover.
bool onAMenu(World& world) {
    const float y = world.camera().position.y;
    return (y == kMainMenuY || y == kLevelSelectY) && !world.scene().findWithTag(board::kTagLevel);
}

}  // namespace

// update() acts only on a fresh press, so frames with an idle pointer can be skipped.
int NoticeWindow::quietFrames(float, int) const {
    return world().input().pointerIdle() ? kAlwaysQuiet : 0;
}

void NoticeWindow::update() {
    const Input& in = world().input();
    if (!in.pointerWentDown) return;
    const Vec2 p = world().camera().screenToWorld(in.pointerScreen);
    // Only areas in the controls mask are considered, and a press anywhere but on the ok object
    // leaves the notice open.
    TriggerArea* hit = world().physics().overlapPoint(p, board::kControlsMask);
    if (hit && hit->gameObject().ref() == ok) Close();
}

void NoticeWindow::Close() {
    // open() sets the height from the same constant, so the exact comparison holds as long as the
    // camera was not moved.
    Camera& camera = world().camera();
    // Only when the camera still stands on the notice: nothing else may have moved it since.
    if (camera.position.y == kBandY) {
        camera.position = returnPosition;
        camera.halfHeight = returnHalfHeight;
    }
    requestSound(world(), "OptionsPlay");
    scene().destroy(gameObject());
}

NoticeWindow* NoticeWindow::showing(World& world) {
    GameObject* o = world.scene().findWithTag(kTag);
    return o ? o->get<NoticeWindow>() : nullptr;
}

NoticeWindow* NoticeWindow::open(World& world, const Notice& notice) {
    if (showing(world)) {
        debugLog("notice \"" + notice.title + "\" not shown: another notice is showing");
        return nullptr;
    }
    Scene& scene = world.scene();
    const NoticeWindowLook& look = world.state<NoticeWindowLook>();
    NoticeWindow* made = nullptr;
    // The builder lambda captures locals by reference and sets made, so it has to run before
    // instantiate() returns. The notice is copied into the window ahead of look.build, which can
    // then read the title and lines from it.
    scene.instantiate(Template{kName,
                               [&made, &look, &notice](GameObject& o) {
                                   o.setTag(kTag);
                                   auto& window = o.add<NoticeWindow>();
                                   window.notice = notice;
                                   if (look.build) look.build(o, window);
                                   made = &window;
                               }},
                      {6.0f, kBandY, 0});
    Camera& camera = world.camera();
    // The view is saved before the camera moves; the other way round, Close() would return to the
    // notice itself. The camera's z is kept.
    made->returnPosition = camera.position;
    made->returnHalfHeight = camera.halfHeight;
    camera.position = {6.0f, kBandY, camera.position.z};
    return made;
}

void noticeOnMainMenu(World& world, Notice notice) {
    world.state<WaitingNotices>().notices.push_back(std::move(notice));
}

bool showWaitingNotice(World& world) {
    std::vector<Notice>& waiting = world.state<WaitingNotices>().notices;
    if (waiting.empty()) return false;
    // Not while a view change is under way: the fader would carry the camera off the notice.
    if (world.camera().position.y != kMainMenuY || world.scene().find("Fader")) return false;
    // The notice leaves the queue only once it has opened, so a refused one is tried again on a
    // later call. With two waiting, the second stays until the camera is back at the main menu
    // height.
    if (!NoticeWindow::open(world, waiting.front())) return false;
    waiting.erase(waiting.begin());
    return true;
}

void reportKeptAsideSettings(World& world) {
    const SettingsStore* store = world.settings();
    if (!store) return;
    const std::vector<SettingsStore::KeptAside> kept = store->keptAside();
    if (kept.empty()) return;
    // One file at most is damaged at a time; the latest is the one the player is told of.
    noticeOnMainMenu(world, keptAsideNotice(kept.back().file, kept.back().recoveredKeys));
}

void leaderboardAsked(World& world) {
    // Asking again while a request is running starts the wait over from zero.
    world.state<LeaderboardRequest>() = {true, 0};
}

void leaderboardAnswered(World& world, const std::string& error) {
    // Clearing the flag first ends the count for every outcome, success included, so
    // waitForLeaderboard() does not report the same request again.
    world.state<LeaderboardRequest>().waiting = false;
    if (error.empty()) return;
    debugLog("leaderboard: not shown: " + error);
    if (onAMenu(world) && !NoticeWindow::showing(world))
        NoticeWindow::open(world,
                           cloudUnavailableNotice("LEADERBOARD", "The leaderboard cannot be shown.",
                                                  plainCloudReason(error)));
}

void waitForLeaderboard(World& world, float seconds) {
    LeaderboardRequest& request = world.state<LeaderboardRequest>();
    if (!request.waiting) return;
    // Frame times add up until the limit is reached: at 9.99 seconds a frame of 0.02 brings the
    // total to 10.01 and triggers the "no answer" path.
    request.waited += seconds;
    if (request.waited < kLeaderboardWaitSeconds) return;
    leaderboardAnswered(world, "no answer");
}

std::string pathForPlayer(const std::filesystem::path& path, std::size_t maxChars) {
    // Normalising is purely textual, so the path need not exist on disk.
    std::string text = path.lexically_normal().string();
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::string prefix = std::filesystem::path(home).lexically_normal().string();
        while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
        // The character after the prefix must be a slash or the end. With HOME as /home/me,
        // /home/me/saves becomes ~/saves, but /home/menu stays as it is. A HOME of / is left out,
        // or the root folder would be shown as ~.
        if (prefix != "/" && text.starts_with(prefix) &&
            (text.size() == prefix.size() || text[prefix.size()] == '/'))
            text = "~" + text.substr(prefix.size());
    }
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // Limits under 8 leave the text uncut, which also keeps the unsigned subtraction below from
    // wrapping.
    if (text.size() <= maxChars || maxChars < 8) return text;
    // Both ends tell where it is: the start finds the drive or home, the end the folder itself.
    const std::size_t keep = maxChars - 3;
    // A third of the kept characters goes to the start and the rest to the end. For a limit of 40,
    // keep is 37, head is 12 and the tail is 25, which with the three dots makes 40 again.
    const std::size_t head = keep / 3;
    return text.substr(0, head) + "..." + text.substr(text.size() - (keep - head));
}

Notice keptAsideNotice(const std::filesystem::path& keptFile, int recoveredKeys) {
    Notice n;
    n.title = "RECORDS DAMAGED";
    n.lines = {"The file with your records was damaged,", "so the game started with a fresh one."};
    if (recoveredKeys > 0)
        n.lines.push_back("What could still be read was carried over.");
    else
        n.lines.push_back("Nothing could be read from it.");
    n.lines.push_back("The damaged file was kept, as");
    // The file name gets a wider limit than the folder, which uses the default of 40.
    n.lines.push_back(pathForPlayer(keptFile.filename(), 48));
    n.lines.push_back("in " + pathForPlayer(keptFile.parent_path()));
    return n;
}

std::string plainCloudReason(const std::string& error) {
    if (error.empty()) return "";
    if (error == "not signed in") return "You are not signed in.";
    // "no answer" is the text waitForLeaderboard() passes on a timeout, so the two must stay the
    // same. Errors matching no case get the general sentence at the end.
    if (error.find("cannot be reached") != std::string::npos || error == "no answer")
        return "The cloud did not answer.";
    if (error.find("not available") != std::string::npos)
        return "The cloud store cannot be opened.";
    return "The cloud reported a problem.";
}

Notice cloudUnavailableNotice(const std::string& title, const std::string& failed,
                              const std::string& reason) {
    Notice n;
    n.title = title;
    n.lines = {failed};
    // An empty reason, as plainCloudReason() gives for an empty error, leaves out its line instead
    // of showing a blank one.
    if (!reason.empty()) n.lines.push_back(reason);
    n.lines.push_back("Your records stay safe on this device.");
    return n;
}

bool noticeWhenCloudOff(World& world, const std::string& title, const std::string& failed) {
    // Either back end is enough to count as on. Once both are absent the result is true even if
    // open() refused because another notice is showing.
    if (world.cloud() || world.services()) return false;
    debugLog("cloud: \"" + title + "\" was asked for while cloud sync is off");
    NoticeWindow::open(world, cloudUnavailableNotice(title, failed, "Cloud sync is off."));
    return true;
}

}  // namespace hm
