#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class World;

// What the player is told: an upper-case title and a few short lines.
struct Notice {
    std::string title;
    std::vector<std::string> lines;
    bool operator==(const Notice&) const = default;
};

// A short message with an OK control, for what the game cannot do or had to do on its own.
// It stands in a band of its own above the windows band, so that nothing of the view it was
// opened from (a menu, an options window) takes taps while it shows; OK puts the camera back
// exactly where it stood.
class NoticeWindow : public Behaviour {
  public:
    static constexpr const char* kName = "NoticeWindow";
    static constexpr const char* kTag = "Notice";
    static constexpr const char* kOk = "NoticeOK";
    static constexpr float kBandY = 71.0f;

    Notice notice;
    ObjectRef ok;  // the control that closes it
    Vec3 returnPosition{};
    float returnHalfHeight = 10;

    void update() override;
    int quietFrames(float, int) const override;
    // Back to the view it was opened from; the window goes at the end of the frame.
    void Close();

    // Opens the notice over the current view, unless one is showing already (the player is
    // asked one thing at a time). Null when not opened.
    static NoticeWindow* open(World& world, const Notice& notice);
    // The notice showing now, or null.
    static NoticeWindow* showing(World& world);
};

// How the window looks, set by the scene: builds the card, the title, the lines and the OK
// control into the window object and sets the window's references.
struct NoticeWindowLook {
    std::function<void(GameObject& window, NoticeWindow& w)> build;
};

// Notices that wait for the main menu to be on screen and still (no fade running): what the
// game found at start is told there, once.
struct WaitingNotices {
    std::vector<Notice> notices;
};
void noticeOnMainMenu(World& world, Notice notice);
// Opens the first waiting notice when the main menu shows and nothing else is; called every
// frame by the main menu. True when one was opened.
bool showWaitingNotice(World& world);

// A folder or file as the player would look for it: the home folder written "~", and a path
// too long for one line of a window cut in the middle.
std::string pathForPlayer(const std::filesystem::path& path, std::size_t maxChars = 40);

// The notice for a settings file that could not be read and was moved aside.
Notice keptAsideNotice(const std::filesystem::path& keptFile, int recoveredKeys);

// The notice for a cloud control that cannot do its work now: the control's title, what did
// not happen, and why in plain words (empty when the reason is not known).
Notice cloudUnavailableNotice(const std::string& title, const std::string& failed,
                              const std::string& reason);
// A back end's error as the player is told it.
std::string plainCloudReason(const std::string& error);

// For the player's own taps on a cloud control: when there is no cloud at all, says so (and
// logs it) and returns true; the control's own work is done either way by its caller.
bool noticeWhenCloudOff(World& world, const std::string& title, const std::string& failed);

// The leaderboard asked for and not yet shown or refused: after this long without an answer
// the player is told.
inline constexpr float kLeaderboardWaitSeconds = 10.0f;
struct LeaderboardRequest {
    bool waiting = false;
    float waited = 0;  // seconds of real time since the request
};
void leaderboardAsked(World& world);
// The answer: an empty error when the leaderboard was shown, else why not (logged, and told to
// the player while a menu still shows).
void leaderboardAnswered(World& world, const std::string& error);
// Counts the wait on; when it has run out, answers "no answer".
void waitForLeaderboard(World& world, float seconds);

// Queues the notice for a settings file the store moved aside when it was opened.
void reportKeptAsideSettings(World& world);

}  // namespace hm
