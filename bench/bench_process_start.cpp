// Whole processes of the program, from the spawn to the reaped exit, as a shell would start
// them: its start-up (loading, relocation, static set-up, the command line) and the command.
// Counters per run: the child's CPU time and its page faults, the operating system's figures.
// /bin/true is the floor any process pays on this machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scene/level_file.hpp"

extern char** environ;

namespace {

struct Child {
    bool ok = false;
    double cpuSeconds = 0;
    long minorFaults = 0;
};

Child spawnAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Child c;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            c.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            c.minorFaults = usage.ru_minflt;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    return c;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
    double cpu = 0;
    long faults = 0;
    for (auto _ : state) {
        const Child c = spawnAndWait(args);
        if (!c.ok) {
            state.SkipWithError((args[0] + " did not exit with 0").c_str());
            return;
        }
        cpu += c.cpuSeconds;
        faults += c.minorFaults;
    }
    state.counters["child_cpu_ms"] =
        benchmark::Counter(1e3 * cpu / static_cast<double>(state.iterations()));
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(faults) / static_cast<double>(state.iterations()));
}

void BM_ProcessTrue(benchmark::State& state) {
    measure(state, {"/bin/true"});
}
BENCHMARK(BM_ProcessTrue)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ProcessVersion(benchmark::State& state) {
    measure(state, {HEXMACHINA_BINARY, "--version"});
}
BENCHMARK(BM_ProcessVersion)->UseRealTime()->Unit(benchmark::kMillisecond);

// `hexmachina run 20 --solution …` with the level's first reference solution.
void BM_ProcessRunLevel20(benchmark::State& state) {
    const hm::LevelDescription level =
        hm::loadLevelFile(hm::levelFilePath(hm::findDataDir(), 20)).value();
    measure(state, {HEXMACHINA_BINARY, "run", "20", "--solution", level.solutions.at(0).text});
}
BENCHMARK(BM_ProcessRunLevel20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
