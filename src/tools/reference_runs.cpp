#include "tools/reference_runs.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "scene/game_session.hpp"

namespace hm {

ReferenceRun runReference(const LevelDescription& level, const ReferenceSolution& sol,
                          const std::filesystem::path& dataDir) {
    GameSession session(dataDir);
    session.setFastForward(true);
    ReferenceRun run;
    run.level = level.level;
    run.title = level.title;
    run.name = sol.name;
    run.expected = sol.expect;
    run.expectedScore = sol.score;
    // A lesson arrangement that never finishes is given a minute and a half of game time.
    run.outcome =
        runLevel(session, level, sol.text, RunSpeed::Play, sol.expect == "timeout" ? 90 : 600);
    run.ok = run.outcome.result == sol.expect && run.outcome.skipped == 0 &&
             (!sol.score || run.outcome.score == sol.score);
    return run;
}

std::vector<ReferenceRun> runReferences(std::span<const LevelDescription> levels,
                                        const std::filesystem::path& dataDir, unsigned threads) {
    struct Job {
        const LevelDescription* level;
        const ReferenceSolution* solution;
    };
    std::vector<Job> jobs;
    for (const auto& level : levels)
        for (const auto& sol : level.solutions) jobs.push_back({&level, &sol});
    std::vector<ReferenceRun> runs(jobs.size());
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));

    // Worlds share nothing, so each worker takes the next job and writes only its own slot;
    // the order of the results is the order of the jobs whatever finishes first. Arrangements
    // that run out of time are the longest runs by far, so they are handed out first and the
    // short ones fill in around them.
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t i) { return jobs[i].solution->expect == "timeout"; });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t n = next++; n < order.size(); n = next++) {
            const Job& job = jobs[order[n]];
            runs[order[n]] = runReference(*job.level, *job.solution, dataDir);
        }
    };
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    }
    return runs;
}

std::string referenceTable(std::span<const ReferenceRun> runs) {
    std::string out;
    char line[320];
    std::snprintf(line, sizeof line, "%-5s  %-24s  %-30s  %7s  %5s  %6s  %s\n", "level", "title",
                  "solution", "modules", "score", "frames", "result");
    out += line;
    for (const auto& r : runs) {
        const std::string score = r.outcome.score ? std::to_string(*r.outcome.score) : "-";
        std::string result = r.outcome.result + (r.ok ? " ok" : " FAILED (expected " + r.expected);
        if (!r.ok) {
            if (r.expectedScore) result += ", score " + std::to_string(*r.expectedScore);
            if (r.outcome.skipped)
                result += "; " + std::to_string(r.outcome.skipped) + " entries skipped";
            result += ")";
        }
        // The solution's name whole: it is how the level file is searched for a failing one.
        std::snprintf(line, sizeof line, "%-5d  %-24.24s  %-30s  %7d  %5s  %6lld  %s\n", r.level,
                      r.title.c_str(), r.name.c_str(), r.outcome.modules, score.c_str(),
                      r.outcome.frames, result.c_str());
        out += line;
    }
    return out;
}

VerifyReport verifyReferenceSolutions(std::span<const LevelDescription> levels,
                                      const std::filesystem::path& dataDir, unsigned threads) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ReferenceRun> runs = runReferences(levels, dataDir, threads);
    VerifyReport report;
    report.wallTime = std::chrono::steady_clock::now() - start;
    std::set<int> numbers;
    for (const auto& l : levels) numbers.insert(l.level);
    report.levels = static_cast<int>(numbers.size());
    report.solutions = static_cast<int>(runs.size());
    report.failures = static_cast<int>(
        std::count_if(runs.begin(), runs.end(), [](const auto& r) { return !r.ok; }));
    report.text = referenceTable(runs);
    char line[160];
    std::snprintf(line, sizeof line, "%d levels, %d solutions, %d failures, %.3f s wall time\n",
                  report.levels, report.solutions, report.failures, report.wallTime.count());
    report.text += line;
    return report;
}

}  // namespace hm
