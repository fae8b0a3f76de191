#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/main_thread_queue.hpp"

namespace hm {

enum class LeaderboardTimeScope { AllTime, Week, Today };

struct LeaderboardEntry {
    int rank = 0;  // 1 for the highest total
    std::string player;
    long long score = 0;
    bool operator==(const LeaderboardEntry&) const = default;
};

// What a leaderboard view shows: the best entries, highest first, and the signed-in player's
// own entry (which may lie outside the top).
struct LeaderboardPage {
    std::string id;
    std::vector<LeaderboardEntry> top;
    std::optional<LeaderboardEntry> own;
};

// A leaderboard by its global identifier, with how many entries it loads at most.
class Leaderboard {
  public:
    explicit Leaderboard(std::string id) : id_(std::move(id)) {}
    const std::string& id() const { return id_; }
    int maxResults() const { return maxResults_; }
    void setMaxResults(int n) { maxResults_ = n < 1 ? 1 : n; }

  private:
    std::string id_;
    int maxResults_ = 20;
};

// Sign-in and leaderboards of the player's account. Every completion and the view reach the
// game through the main-thread queue, never from inside the call that started them.
class GameServices {
  public:
    using Completion = std::function<void(bool success, const std::string& error)>;
    using ViewCompletion = std::function<void(const std::string& error)>;
    using PageCompletion =
        std::function<void(const LeaderboardPage& page, const std::string& error)>;
    // Shows a loaded page over the game: the game installs it (its leaderboard window).
    using View = std::function<void(const LeaderboardPage& page)>;

    explicit GameServices(MainThreadQueue& queue) : queue_(&queue) {}
    virtual ~GameServices() = default;
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    virtual bool isAvailable() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn(Completion done) = 0;
    virtual void signOut(Completion done) = 0;
    // Reports the total for the signed-in player; a board keeps each player's highest total,
    // so a lower one changes nothing.
    virtual void reportScore(std::string_view id, long long score, Completion done) = 0;
    virtual void loadScores(const Leaderboard& board, PageCompletion done) = 0;
    virtual std::string playerName() const = 0;

    std::shared_ptr<Leaderboard> leaderboard(std::string_view id) {
        return std::make_shared<Leaderboard>(std::string(id));
    }
    // Loads the board (at most the results of the last handle made for it, else 20) and hands
    // the page to the installed view; without a view the completion says so.
    void showLeaderboard(std::string_view id, LeaderboardTimeScope scope, ViewCompletion done);
    void setView(View view) { view_ = std::move(view); }
    int viewsShown() const { return viewsShown_; }

  protected:
    // Any thread: runs `task` on the main thread at the next drain, unless the services are
    // gone by then.
    void postGuarded(std::function<void()> task) { poster()(std::move(task)); }
    GuardedPoster poster() const { return GuardedPoster(*queue_, alive_); }
    MainThreadQueue& queue() const { return *queue_; }

  private:
    MainThreadQueue* queue_;
    View view_;
    int viewsShown_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Leaderboards shared by several in-memory services, one per player: for tests.
struct MemoryLeaderboards {
    std::map<std::string, std::map<std::string, long long>> boards;
};

// Orders a board's entries by total, highest first (equal totals by name), and picks the
// player's own entry.
LeaderboardPage leaderboardPage(std::string id, const std::map<std::string, long long>& scores,
                                int maxResults, const std::string& player);

class MemoryGameServices final : public GameServices {
  public:
    MemoryGameServices(MainThreadQueue& queue, std::shared_ptr<MemoryLeaderboards> boards,
                       std::string player, bool available = true, bool signedIn = false);

    bool isAvailable() const override { return available; }
    bool isSignedIn() const override { return signedIn; }
    void signIn(Completion done) override;
    void signOut(Completion done) override;
    void reportScore(std::string_view id, long long score, Completion done) override;
    void loadScores(const Leaderboard& board, PageCompletion done) override;
    std::string playerName() const override { return player_; }

    bool available;
    bool signedIn;
    bool acceptSignIn = true;  // what the player answers when asked to sign in
    int signInRequests = 0;
    std::vector<long long> reported;

  private:
    std::shared_ptr<MemoryLeaderboards> boards_;
    std::string player_;
};

}  // namespace hm
