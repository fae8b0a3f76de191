/*
 * Times two disk costs of the SQLite settings store: saving one level record in a store already
 * set up, and building that store from no file. Each benchmark works in its own temporary
 * directory and deletes it afterwards.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "persistence/level_record.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace {

namespace fs = std::filesystem;

const hm::IntegrityKey kKey{"abcdefghijk", "ABCDEFGHIJKL"};

fs::path benchDir(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / ("hexmachina-bench-" + std::to_string(getpid()) + "-" + name);
    // Process ids recur, so an earlier run's leftovers may sit under this name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What completing a level costs on disk: one record written and made durable.
void BM_SqliteSave(benchmark::State& state) {
    const fs::path dir = benchDir("save");
    {
        // The enclosing block ends the handle's life before the directory is removed.
        const auto storeHandle =
            hm::SqliteSettingsStore::open(dir / hm::SqliteSettingsStore::kFileName).value();
        hm::SqliteSettingsStore& store = *storeHandle;
        // Done ahead of the loop, so that only saves are timed.
        hm::ensureFirstStartRecords(store);
        const std::array<std::string, 3> slots{
            "PushPull;0;1;True;1;6;10.59*Mover;60;2;False;3;4.62;9.8*Rotator;120;3;True;1;7.38;"
            "12.98",
            "", ""};
        // Points cycle 0 to 9, so each save differs from the one before.
        int pts = 0;
        for (auto _ : state) {
            const bool saved = hm::saveLevelRecord(store, 5, slots, 1, pts++ % 10, kKey);
            benchmark::DoNotOptimize(saved);
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SqliteSave)->Unit(benchmark::kMicrosecond);

// The first start on a new device: a record and a flag per level in one transaction.
void BM_FirstStart(benchmark::State& state) {
    const fs::path dir = benchDir("first-start");
    const fs::path file = dir / hm::SqliteSettingsStore::kFileName;
    for (auto _ : state) {
        state.PauseTiming();
        // SQLite's -wal and -shm companions go too, or a stale log could sit beside the new
        // database.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
        state.ResumeTiming();
        // The timing includes this open and the handle's destruction as the body ends.
        const auto storeHandle = hm::SqliteSettingsStore::open(file).value();
        hm::SqliteSettingsStore& store = *storeHandle;
        benchmark::DoNotOptimize(hm::ensureFirstStartRecords(store));
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

}  // namespace
