// What sound costs: synthesising the clips at start-up (all of them, and the music alone, which
// is most of it), a session's start with the clips already made, and the mixer's work for one
// audio callback with all seven players sounding.
#include <benchmark/benchmark.h>

#include "platform/mixer.hpp"
#include "presentation/clips.hpp"
#include "scene/game_session.hpp"

namespace {

using namespace hm;

void BM_SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : ClipLibrary::names())
            benchmark::DoNotOptimize(synthesiseClip(name));
    state.SetLabel(std::to_string(ClipLibrary::names().size()) + " clips");
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

void BM_SynthesiseMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(synthesiseClip("Track"));
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond);

// With the process's clips made once, as every session after the first finds them.
void BM_SessionStartWithClipsMade(benchmark::State& state) {
    ClipLibrary::load({});
    for (auto _ : state) {
        GameSession s;
        benchmark::DoNotOptimize(&s);
    }
}
BENCHMARK(BM_SessionStartWithClipsMade)->Unit(benchmark::kMillisecond);

// One callback's worth (1024 samples at 48 kHz, 21.3 ms of sound) with six effects and the
// music playing, two of them at a pitch other than 1.
void BM_MixOneCallback(benchmark::State& state) {
    const ClipLibrary lib = ClipLibrary::load({});
    Mixer m(48000);
    const char* clips[] = {"servo1",       "servo4",     "collector", "error",
                           "levelSuccess", "transition", "Track"};
    int i = 0;
    for (const char* name : clips) {
        const int p = m.addPlayer();
        m.apply({p, AudioCommand::Kind::Clip, 0, lib.get(name)});
        m.apply({p, AudioCommand::Kind::Loop, 1, {}});
        m.apply({p, AudioCommand::Kind::Pitch, i++ < 2 ? 2.0f : 1.0f, {}});
        m.apply({p, AudioCommand::Kind::Volume, 0.5f, {}});
        m.apply({p, AudioCommand::Kind::Play, 0, {}});
    }
    std::vector<float> out(1024);
    for (auto _ : state) {
        m.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixOneCallback)->Unit(benchmark::kMicrosecond);

}  // namespace
