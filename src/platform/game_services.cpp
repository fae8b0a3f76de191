/*
 * Implements the display path of a leaderboard and an in-memory service whose state changes when
 * the queue drains, not when a call returns. showLeaderboard has the virtual loadScores fetch a
 * page and hands it to the installed view. In the in-memory service, leaderboardPage builds that
 * page from one board of the shared MemoryLeaderboards, so services holding the same boards see
 * one another's totals.
 */
#include "platform/game_services.hpp"

#include <algorithm>

namespace hm {

void GameServices::showLeaderboard(std::string_view id, LeaderboardTimeScope, ViewCompletion done) {
    // Only the all-time scope is kept: a total is the player's whole progress, not a week's.
    Leaderboard board{std::string(id)};
    // board is gone once this method returns, so loadScores must copy what it needs before
    // deferring, as the in-memory one does with the id and the maximum.
    loadScores(board, [this, done = std::move(done)](const LeaderboardPage& page,
                                                     const std::string& error) {
        if (!error.empty()) {
            if (done) done(error);
            return;
        }
        if (!view_) {
            if (done) done("no leaderboard view");
            return;
        }
        ++viewsShown_;
        view_(page);
        if (done) done("");
    });
}

LeaderboardPage leaderboardPage(std::string id, const std::map<std::string, long long>& scores,
                                int maxResults, const std::string& player) {
    std::vector<std::pair<std::string, long long>> ordered(scores.begin(), scores.end());
    // The map hands over entries in name order and a stable sort keeps that order for ties: Ann 5,
    // Bob 9, Cy 5 become Bob 1, Ann 2, Cy 3.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    LeaderboardPage page;
    page.id = std::move(id);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const LeaderboardEntry entry{static_cast<int>(i) + 1, ordered[i].first, ordered[i].second};
        // The loop runs on past maxResults, because the player's own entry may rank below the top
        // ones.
        if (static_cast<int>(i) < maxResults) page.top.push_back(entry);
        if (entry.player == player) page.own = entry;
    }
    return page;
}

MemoryGameServices::MemoryGameServices(MainThreadQueue& queue,
                                       std::shared_ptr<MemoryLeaderboards> boards,
                                       std::string player, bool available, bool signedIn)
    : GameServices(queue),
      available(available),
      signedIn(signedIn),
      boards_(std::move(boards)),
      player_(std::move(player)) {}

void MemoryGameServices::signIn(Completion done) {
    ++signInRequests;
    postGuarded([this, done = std::move(done)] {
        // The answer overwrites the flag, so a declined request also ends a sign-in that was in
        // force.
        signedIn = available && acceptSignIn;
        if (done) done(signedIn, signedIn ? "" : "sign-in declined");
    });
}

void MemoryGameServices::signOut(Completion done) {
    postGuarded([this, done = std::move(done)] {
        signedIn = false;
        if (done) done(true, "");
    });
}

void MemoryGameServices::reportScore(std::string_view id, long long score, Completion done) {
    // Recorded at the call, so it also holds scores that the task below turns down.
    reported.push_back(score);
    postGuarded([this, id = std::string(id), score, done = std::move(done)] {
        if (!signedIn) {
            if (done) done(false, "not signed in");
            return;
        }
        long long& kept = boards_->boards[id][player_];
        kept = std::max(kept, score);
        if (done) done(true, "");
    });
}

void MemoryGameServices::loadScores(const Leaderboard& board, PageCompletion done) {
    postGuarded([this, id = board.id(), max = board.maxResults(), done = std::move(done)] {
        if (done) done(leaderboardPage(id, boards_->boards[id], max, player_), "");
    });
}

}  // namespace hm
