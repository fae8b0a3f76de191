// What cloud sync costs a frame: a frame that uploads every record while the Redis server
// cannot be reached (nothing may wait on the network), and the frame that handles a flood of
// changed keys. The longest frame seen is reported beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "persistence/data_manager.hpp"
#include "persistence/level_record.hpp"
#include "platform/cloud_store.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/redis/redis_cloud.hpp"
#include "scene/game_session.hpp"

namespace {

using namespace hm;
using Clock = std::chrono::steady_clock;

// state.range(0): 1 with the unreachable server, 0 without any cloud (the baseline).
void BM_FrameUploadingWithTheServerDown(benchmark::State& state) {
    MemorySettingsStore store;
    GameSession session({}, &store);
    // Port 1 on loopback: refused at once, as a killed server's port is.
    auto cloud = std::make_unique<RedisCloudStore>(session.world().mainThread(),
                                                   RedisAddress{"127.0.0.1", 1}, "player", "bench");
    if (state.range(0) == 1) session.world().setCloud(cloud.get());
    session.step();
    for (int level = 1; level <= kLevelCount; ++level)
        store.setString(levelRecordKey(level), "5+A+E+E+5+99+99+x" + std::to_string(level));
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        // A new text each time, so that every frame has writes to hand over.
        store.setString(levelRecordKey(1), "5+A+E+E+5+99+99+y" + std::to_string(++round));
        const auto start = Clock::now();
        session.dataManager().CloudUpload();
        session.step();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["longest_ms"] = longest;
    session.world().setCloud(nullptr);
}
BENCHMARK(BM_FrameUploadingWithTheServerDown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameHandlingEveryLevelChanged(benchmark::State& state) {
    MemorySettingsStore store;
    GameSession session({}, &store);
    auto account = std::make_shared<MemoryCloudAccount>();
    MemoryCloudStore cloud(session.world().mainThread(), account);
    MemoryCloudStore other(session.world().mainThread(), account);
    session.world().setCloud(&cloud);
    session.step();
    other.initialise();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int level = 1; level <= kLevelCount; ++level)
            other.write(levelRecordKey(level), std::to_string(round % 50) + "+A+E+E+5+99+99+x");
        state.ResumeTiming();
        session.step();  // 121 change events, each parked and the store saved
    }
    session.world().setCloud(nullptr);
}
BENCHMARK(BM_FrameHandlingEveryLevelChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
