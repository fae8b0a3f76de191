// The data manager's side of sign-in and the leaderboard.
#include "persistence/game_services_client.hpp"

#include "board/board_names.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/leaderboard_window.hpp"
#include "persistence/notice_window.hpp"
#include "platform/component_ref.hpp"
#include "platform/game_services.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"

namespace hm {

bool DataManager::IsAvailable() const {
    const GameServices* services = world().services();
    return services && services->isAvailable();
}

bool DataManager::IsAuthenticated() const {
    const GameServices* services = world().services();
    return services && services->isSignedIn();
}

// Ends in one of three ways: nothing when the services are missing or unavailable, the leaderboard
// at once when the player is already signed in, or a sign-in request whose completion creates the
// leaderboard later.
void DataManager::LogIn() {
    if (!IsAvailable()) return;
    if (IsAuthenticated()) {
        CreateLeaderboardWithGlobalID(m_curLeaderboardGID);
        return;
    }
    AuthenticateUser();
}

void DataManager::AuthenticateUser() {
    GameServices* services = world().services();
    if (!services) return;
    // The completion comes frames later: the data manager may be gone by then.
    services->signIn(
        [self = ComponentRef<DataManager>(this)](bool success, const std::string& error) {
            if (!self) return;
            // m_curLeaderboard is set only on success. A failure without an error text passes
            // silently.
            if (success) {
                self->CreateLeaderboardWithGlobalID(self->m_curLeaderboardGID);
            } else if (!error.empty()) {
                debugLog("sign-in: " + error);
            }
        });
}

// Makes the board the current one, shared between this object and the caller, with the result
// limit already set. Gives null and keeps the previous board when the world has no game services.
std::shared_ptr<Leaderboard> DataManager::CreateLeaderboardWithGlobalID(const std::string& id) {
    GameServices* services = world().services();
    if (!services) return nullptr;
    std::shared_ptr<Leaderboard> board = services->leaderboard(id);
    board->setMaxResults(m_maxScoreResults);
    m_curLeaderboard = board;
    return board;
}

// Takes the score from lastScore() and not from a parameter, so the total must be stored there
// before this runs. The result callback is empty: nothing here waits for the answer or acts on it.
void DataManager::ReportScoreWithGlobalID(const std::string& id) {
    if (GameServices* services = world().services())
        services->reportScore(id, lastScore(world()), [](bool, const std::string&) {});
}

void DataManager::ShowLeaderboardUIWithGlobalID(const std::string& id) {
    GameServices* services = world().services();
    // The player asked for this by hand, so missing services bring up a notice, where the other
    // calls here just return.
    if (!services) {
        debugLog("leaderboard: not shown: cloud sync is off");
        NoticeWindow::open(world(),
                           cloudUnavailableNotice("LEADERBOARD", "The leaderboard cannot be shown.",
                                                  "Cloud sync is off."));
        return;
    }
    // Comes before the request, so that even an immediate answer finds the asking already noted.
    leaderboardAsked(world());
    // The answer comes frames later: the data manager may be gone by then.
    services->showLeaderboard(id, LeaderboardTimeScope::AllTime,
                              [self = ComponentRef<DataManager>(this)](const std::string& error) {
                                  if (self) leaderboardAnswered(self->world(), error);
                              });
}

void DataManager::SignOut() {
    if (GameServices* services = world().services())
        services->signOut([](bool, const std::string&) {});
}

void DataManager::SendScore() {
    ReportScoreWithGlobalID(m_curLeaderboardGID);
}

void DataManager::ShowLeaderboard() {
    ShowLeaderboardUIWithGlobalID(m_curLeaderboardGID);
}

// Starting from 0, the totals 12, 12, 9, 15 give true, false, false, true: only growth past the
// stored value goes on to the data manager.
bool reportGrownTotal(World& world, int total) {
    int& last = DataManager::lastScore(world);
    if (last >= total) return false;
    // Must be stored before the message goes out: "SendScore" carries no number, and
    // ReportScoreWithGlobalID reads this value.
    last = total;
    if (GameObject* dm = world.scene().findWithTag(board::kTagDataManager))
        world.scene().send(*dm, "SendScore");
    return true;
}

// The view keeps a reference to the world, so the world has to outlive the services' use of it.
// The services must already be attached when this is called, or no view is set.
void installLeaderboardWindow(World& world) {
    GameServices* services = world.services();
    if (!services) return;
    services->setView([&world](const LeaderboardPage& page) {
        // The player is answering a notice (perhaps that this page took too long): not now.
        if (NoticeWindow::showing(world)) {
            debugLog("leaderboard: the page arrived while a notice is open; not shown");
            return;
        }
        // This can still decline the page, when a level or another window is open.
        LeaderboardWindow::open(world, page);
    });
}

}  // namespace hm
