/*
 * Builds the game's sounds in memory and hands them to the sound manager. A maker mixes tones and
 * filtered noise into a float buffer through the two add overloads, and finish scales that buffer
 * to a chosen peak and wraps it as a clip. The table in makers ties each clip name to its recipe;
 * names, synthesiseClip and the process-wide set all read it. load copies that set and replaces
 * entries for which a usable WAV file exists, after which assignTo fills the manager's fields by
 * name. Lookup tables and the shared set are built on first use.
 */
#include "presentation/clips.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/log.hpp"
#include "platform/wav.hpp"
#include "presentation/sound_manager.hpp"

namespace hm {
namespace {

constexpr int kEffectRate = 48000;
// The track is long and soft; a lower rate halves what start-up spends on it and loses nothing
// a soft pad and plucked notes have to say.
constexpr int kMusicRate = 32000;
constexpr double kTwoPi = 6.283185307179586;

// One cycle of a sine, looked up with interpolation: several times cheaper than std::sin, and
// start-up synthesises a few million samples.
constexpr int kTable = 4096;
// The extra entry repeats the start of the cycle, so that sine can read t[i + 1] at index 4095
// without wrapping.
const std::array<float, kTable + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kTable + 1> t{};
        for (int i = 0; i <= kTable; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kTable));
        return t;
    }();
    return table;
}
// Takes turns, not radians: 0.25 gives 1.
inline float sine(double cycles) {
    // Truncation instead of std::floor, which without SSE4.1 is a library call per sample.
    double whole = static_cast<double>(static_cast<long long>(cycles));
    // Truncation rounds towards zero, so a negative argument needs one more step down: -0.25
    // truncates to 0, becomes -1 here, and the remaining 0.75 reads entry 3072, which is -1.
    if (whole > cycles) whole -= 1;
    const double f = (cycles - whole) * kTable;
    const auto i = static_cast<std::size_t>(f);
    const auto& t = sineTable();
    const float frac = static_cast<float>(f - static_cast<double>(i));
    return t[i] + (t[i + 1] - t[i]) * frac;
}

// Attack, then an exponential decay (tau 0: held), with a short fade at the very end so no
// clip starts or stops with a click.
struct Env {
    // Seconds of straight rise from zero. The decay also runs from the first sample, so a long
    // attack with a short tau stays well below full level.
    double attack = 0.005;
    // Seconds for the level to fall to about 37 percent.
    double tau = 0;
    double fade = 0.01;
};
// Sounds are summed here without a limit, so values may pass 1 until finish scales them.
struct Buffer {
    int rate;
    std::vector<float> s;
    bool wrap = false;  // a loop: what runs past the end sounds at the beginning
    Buffer(int r, double seconds) : rate(r), s(static_cast<std::size_t>(seconds * r)) {}
    // Samples outside the buffer are dropped, except that a wrapping buffer folds those past the
    // end back to the beginning. Negative positions are dropped in both cases.
    void add(long long i, float v) {
        const auto n = static_cast<long long>(s.size());
        if (wrap && i >= n) i %= n;
        if (i >= 0 && i < n) s[static_cast<std::size_t>(i)] += v;
    }
};

// The recipes fill this by position, so the order of the fields matters: swapping two of the
// numbers would still compile and change the sounds. Times are in seconds, rates in cycles per
// second.
struct Tone {
    double start = 0, dur = 0.2;
    double f0 = 440, f1 = 0;  // f1: sweep to this (exponentially); 0 keeps f0
    float amp = 0.5f;
    // Entry h is the strength of the multiple h + 1 of the base frequency: {1, 0, 0.33} sounds the
    // base and its third harmonic without the second.
    std::vector<float> harmonics{1.0f};
    Env env{};
    double amRate = 0;  // amplitude ripple, as of gears in a motor
    float amDepth = 0;
    double vibRate = 0, vibDepth = 0;  // vibrato, in fractions of the frequency
};

// One cycle of a tone's harmonic mix, so a sample costs one lookup however many harmonics the
// tone has. Tones share a few mixes; each is made once.
constexpr int kWave = 2048;
using Wave = std::vector<float>;
const Wave& waveFor(const std::vector<float>& harmonics) {
    static std::mutex mutex;
    static std::map<std::vector<float>, std::unique_ptr<Wave>> cache;
    // The lock covers lookup and filling, so two threads cannot build the same mix at once.
    // Entries are neither removed nor changed once built, so the returned reference stays good
    // after the lock is released.
    std::lock_guard lock(mutex);
    auto& slot = cache[harmonics];
    if (!slot) {
        slot = std::make_unique<Wave>(kWave + 1);
        for (int i = 0; i <= kWave; ++i) {
            float v = 0;
            // For {1, 0.5}, entry 512 is a quarter turn of the base and half a turn of the second
            // harmonic: 1 * 1 + 0.5 * 0 = 1.
            for (std::size_t h = 0; h < harmonics.size(); ++h)
                v += harmonics[h] *
                     sine(static_cast<double>(i) * static_cast<double>(h + 1) / kWave);
            (*slot)[static_cast<std::size_t>(i)] = v;
        }
    }
    return *slot;
}

// Sweeps and decays advance by a factor per sample rather than calling pow and exp for each:
// start-up makes a few million samples and should not notice.
void add(Buffer& b, const Tone& t) {
    const auto n = static_cast<long long>(t.dur * b.rate);
    const auto first = static_cast<long long>(t.start * b.rate);
    // The nth root of the whole ratio, so that n multiplications carry f0 to f1. From 120 to 160
    // Hz in 0.45 s at 48000 samples a second takes 21600 steps of about 1.0000133 and passes 138.6
    // Hz, the geometric mean, halfway. A sweep needs f0 above zero.
    const double sweep =
        t.f1 > 0 && n > 0 ? std::pow(t.f1 / t.f0, 1.0 / static_cast<double>(n)) : 1.0;
    // With tau 0.05 at 48000 the level is down to 37 percent after 2400 samples.
    const double decay = t.env.tau > 0 ? std::exp(-1.0 / (t.env.tau * b.rate)) : 1.0;
    const long long attack = static_cast<long long>(t.env.attack * b.rate);
    const long long fade = static_cast<long long>(t.env.fade * b.rate);
    const Wave& wave = waveFor(t.harmonics);
    // A ramp of no length gets scale 0 instead of a division by zero; its test in the loop is then
    // false throughout, so the scale goes unused.
    const double attackScale = attack > 0 ? 1.0 / static_cast<double>(attack) : 0.0;
    const double fadeScale = fade > 0 ? 1.0 / static_cast<double>(fade) : 0.0;
    const double vibStep = t.vibRate / b.rate, amStep = t.amRate / b.rate;
    double inc = t.f0 / b.rate, phase = 0, vib = 0, am = 0, level = 1;
    for (long long i = 0; i < n; ++i) {
        // Vibrato bends this sample's step but not inc itself, so the pitch swings about the sweep
        // instead of drifting away from it.
        const double fi = t.vibDepth > 0 ? inc * (1.0 + t.vibDepth * sine(vib)) : inc;
        vib += vibStep;
        phase += fi;
        // Keeps phase below 1, so k is at most 2047 and k + 1 at most 2048, the last entry of the
        // wave.
        if (phase >= 1) phase -= std::floor(phase);
        inc *= sweep;
        const double x = phase * kWave;
        const auto k = static_cast<std::size_t>(x);
        const float v =
            wave[k] + (wave[k + 1] - wave[k]) * static_cast<float>(x - static_cast<double>(k));
        double a = t.amp * level;
        level *= decay;
        // The first sample is scaled by 0. Where attack and fade overlap in a short sound, both
        // factors apply.
        if (i < attack) a *= static_cast<double>(i) * attackScale;
        // A fade of 480 samples leaves the last sample at 1/480 of its level.
        if (n - i < fade) a *= static_cast<double>(n - i) * fadeScale;
        // The ripple can lower the level but not raise it: a depth of 0.35 moves the factor
        // between 0.65 and 1.
        if (t.amDepth > 0) a *= 1.0f - t.amDepth * (0.5f + 0.5f * sine(am));
        am += amStep;
        b.add(first + i, static_cast<float>(a) * v);
    }
}

// Filled by position, like Tone. A fixed seed makes a clip come out the same on every run.
struct Noise {
    double start = 0, dur = 0.1;
    float amp = 0.3f;
    double cutoff0 = 2000, cutoff1 = 0;  // one-pole low-pass, swept; 0 keeps cutoff0
    bool highPass = false;               // what the low-pass takes away instead
    Env env{};
    std::uint32_t seed = 12345;
};

void add(Buffer& b, const Noise& z) {
    const auto n = static_cast<long long>(z.dur * b.rate);
    const auto first = static_cast<long long>(z.start * b.rate);
    const double sweep = z.cutoff1 > 0 && n > 0
                             ? std::pow(z.cutoff1 / z.cutoff0, 1.0 / static_cast<double>(n))
                             : 1.0;
    const double decay = z.env.tau > 0 ? std::exp(-1.0 / (z.env.tau * b.rate)) : 1.0;
    const long long attack = static_cast<long long>(z.env.attack * b.rate);
    const long long fade = static_cast<long long>(z.env.fade * b.rate);
    const double attackScale = attack > 0 ? 1.0 / static_cast<double>(attack) : 0.0;
    const double fadeScale = fade > 0 ? 1.0 / static_cast<double>(fade) : 0.0;
    // The generator below would stay at zero for ever if it started there.
    std::uint32_t x = z.seed ? z.seed : 1;
    double fc = z.cutoff0, level = 1;
    float low = 0;
    for (long long i = 0; i < n; ++i) {
        // A xorshift step: cheap, and it does not reach zero from a nonzero state.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Maps the 32-bit range onto -1 to 1.
        const float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
        const double w = kTwoPi * fc / b.rate;
        fc *= sweep;
        // The factor w / (1 + w) stays below 1 for a positive cutoff, so low cannot overshoot its
        // input. At 2000 Hz and 48000 samples a second w is 0.262, and low moves 21 percent of the
        // way to each new sample.
        low += static_cast<float>(w / (1.0 + w)) * (white - low);
        const float v = z.highPass ? white - low : low;
        double a = z.amp * level;
        level *= decay;
        if (i < attack) a *= static_cast<double>(i) * attackScale;
        if (n - i < fade) a *= static_cast<double>(n - i) * fadeScale;
        b.add(first + i, static_cast<float>(a) * v);
    }
}

// Brings the loudest sample, of either sign, to peak, so the amplitudes in a recipe matter only
// relative to one another: a top of 0.8 and a peak of 0.5 scale everything by 0.625. A silent
// buffer is left as it is, which avoids dividing by zero.
ClipRef finish(std::string name, Buffer b, float peak) {
    float top = 0;
    for (float v : b.s) top = std::max(top, std::abs(v));
    if (top > 0)
        for (float& v : b.s) v *= peak / top;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // The rate must travel with the samples, as the music is made at a lower one than the effects.
    clip->sampleRate = b.rate;
    clip->samples = std::move(b.s);
    return clip;
}

// Twelve steps double the frequency: 69 is 440 Hz and 81 is 880 Hz.
double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A motor's whirr: a buzzy tone with gear ripple that rises as it spins up, over a bed of
// soft noise.
ClipRef servo(const char* name, double f0, double f1, double seconds, double ripple) {
    Buffer b(kEffectRate, seconds);
    add(b, Tone{0,
                seconds,
                f0,
                f1,
                0.5f,
                {1.0f, 0.55f, 0.35f, 0.22f, 0.12f, 0.06f},
                {0.03, 0, 0.08},
                ripple,
                0.35f});
    // The cutoff follows the tone at six times its frequency, for servo1 from 720 to 960 Hz, so
    // the hiss climbs with the pitch.
    add(b, Noise{0, seconds, 0.25f, f0 * 6, f1 * 6, false, {0.03, 0, 0.08}, 99});
    return finish(name, std::move(b), 0.5f);
}

// Short notes one after the other, each a soft pluck.
ClipRef notes(const char* name, std::initializer_list<double> midiNotes, double gap, double tau,
              std::vector<float> harmonics = {1.0f, 0.3f, 0.1f}, float peak = 0.55f) {
    // Leaves the last note its gap plus three tau to die away: two notes with gap 0.06 and tau
    // 0.05 make 0.27 s.
    const double seconds = gap * static_cast<double>(midiNotes.size()) + tau * 3;
    Buffer b(kEffectRate, seconds);
    double at = 0;
    for (double m : midiNotes) {
        // Each note lasts to the end of the buffer, not to the next note, so earlier ones ring on
        // under later ones.
        add(b, Tone{at, seconds - at, midi(m), 0, 0.5f, harmonics, {0.004, tau, 0.02}});
        at += gap;
    }
    return finish(name, std::move(b), peak);
}

// With tau a third of the length, the level is near 5 percent at the end, so the final fade has
// little left to hide. The pitch rises or falls as f1 lies above or below f0.
ClipRef blip(const char* name, double f0, double f1, double seconds, float peak,
             std::vector<float> harmonics = {1.0f, 0.2f}) {
    Buffer b(kEffectRate, seconds);
    add(b, Tone{0, seconds, f0, f1, 0.5f, std::move(harmonics), {0.003, seconds / 3, 0.01}});
    return finish(name, std::move(b), peak);
}

// The noise gives a tick of 6 ms and the tone its body, falling by a fifth of its frequency: 1800
// to 1440 Hz for select.
ClipRef click(const char* name, double f, float peak) {
    Buffer b(kEffectRate, 0.06);
    add(b, Noise{0, 0.006, 0.5f, 6000, 0, true, {0.0005, 0.0015, 0.002}, 7});
    add(b, Tone{0, 0.06, f, f * 0.8, 0.35f, {1.0f}, {0.001, 0.012, 0.01}});
    return finish(name, std::move(b), peak);
}

ClipRef swoosh(const char* name, double seconds, double c0, double c1, float peak,
               std::uint32_t seed) {
    Buffer b(kEffectRate, seconds);
    add(b, Noise{0, seconds, 0.6f, c0, c1, false, {seconds * 0.45, 0, seconds * 0.5}, seed});
    return finish(name, std::move(b), peak);
}

// A calm loop in A minor: a soft pad, a bass on the strong beats, a plucked arpeggio that
// changes its figure every few bars and a bell melody over the second half, so that the ear
// has something new for the whole 32 seconds before the loop comes round.
ClipRef music() {
    constexpr double beat = 60.0 / 90.0;
    constexpr double bar = 4 * beat;
    constexpr int bars = 12;
    Buffer b(kMusicRate, bars * bar);
    // Without this the tails of the last bar would be cut at the seam: its pad starts at 29.33 s
    // and lasts 3.27 s, so the final 0.6 s lands on the start of the loop.
    b.wrap = true;
    // The same note comes back many times (a chord tone in several bars, the arpeggio's few
    // pitches): each distinct note is made once and copied in wherever it sounds.
    std::map<std::tuple<int, double, double>, std::vector<float>> made;
    // Amplitude, harmonics and envelope are not in the key, so one voice number must stand for one
    // fixed set of them. Voices 1 and 12 play the same bass pitch for the same time at different
    // amplitudes; under a shared number the second would get the first one's samples.
    auto note = [&](int voice, Tone t) {
        const double start = t.start;
        // The stored samples begin at zero; the start is applied when they are copied in.
        t.start = 0;
        auto& samples = made[{voice, t.f0, t.dur}];
        if (samples.empty()) {
            Buffer one(kMusicRate, t.dur);
            add(one, t);
            samples = std::move(one.s);
        }
        const auto first = static_cast<long long>(start * kMusicRate);
        for (std::size_t i = 0; i < samples.size(); ++i)
            b.add(first + static_cast<long long>(i), samples[i]);
    };
    struct Chord {
        int notes[3];
        int bass;
    };
    // Each row holds the pad's three MIDI notes, then the bass note.
    const Chord chords[bars] = {{{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 60, 64}, 48},
                                {{55, 59, 62}, 43}, {{57, 60, 64}, 45}, {{57, 60, 65}, 41},
                                {{55, 59, 62}, 43}, {{55, 59, 64}, 40}, {{57, 60, 65}, 41},
                                {{55, 59, 62}, 43}, {{55, 60, 64}, 48}, {{56, 59, 64}, 40}};
    // Entries are steps up the chord, where 3 to 5 repeat its three notes an octave higher. Each
    // pair of bars takes the next row, so bars 6 and 7 are back at the first.
    const int figures[3][8] = {
        {0, 1, 2, 3, 4, 3, 2, 1}, {0, 2, 4, 2, 1, 3, 5, 3}, {4, 3, 2, 1, 2, 3, 4, 5}};
    for (int k = 0; k < bars; ++k) {
        const Chord& c = chords[k];
        const double t0 = k * bar;
        // The pad outlasts its bar by 0.6 s, while the next chord is still in its 0.7 s attack, so
        // the chords melt into each other.
        for (int n : c.notes)
            note(11, Tone{t0,
                          bar + 0.6,
                          midi(n),
                          0,
                          0.07f,
                          {1.0f, 0.25f},
                          {0.7, 0, 0.6},
                          0,
                          0,
                          4.5,
                          0.002});
        note(1,
             Tone{t0, 2 * beat, midi(c.bass), 0, 0.22f, {1.0f, 0.0f, 0.12f}, {0.01, 0.45, 0.05}});
        note(12, Tone{t0 + 2 * beat,
                      2 * beat,
                      midi(c.bass),
                      0,
                      0.18f,
                      {1.0f, 0.0f, 0.12f},
                      {0.01, 0.45, 0.05}});
        // In bars 3, 7 and 11 a note an octave above the bass starts half a beat before the bar
        // line and lasts half a beat beyond it.
        if (k % 4 == 3)
            note(13, Tone{t0 + 3.5 * beat,
                          beat,
                          midi(c.bass + 12),
                          0,
                          0.1f,
                          {1.0f, 0.0f, 0.12f},
                          {0.01, 0.3, 0.05}});
        // The arpeggio enters in quarter notes and moves to eighths when the melody comes in.
        const int* fig = figures[(k / 2) % 3];
        const bool eighths = k >= 4;
        for (int i = 0; i < 8; ++i) {
            // Quarter notes keep the even entries: the first row becomes 0, 2, 4, 2.
            if (!eighths && i % 2 == 1) continue;
            const int idx = fig[i];
            // For the chord 57, 60, 64, step 4 gives 60 + 12 * 2 = 84.
            const int pitch = c.notes[idx % 3] + 12 * (1 + idx / 3);
            note(14, Tone{t0 + i * beat / 2,
                          0.7,
                          midi(pitch),
                          0,
                          0.06f,
                          {1.0f, 0.4f, 0.15f, 0.05f},
                          {0.003, 0.22, 0.05}});
        }
        // Soft ticks halfway between the beats. Their seeds run from 33 to 64, so no two share a
        // noise sequence, and they bypass note and its store.
        if (k >= 4)
            for (int i = 0; i < 4; ++i)
                add(b, Noise{t0 + (i + 0.5) * beat,
                             0.05,
                             0.05f,
                             7000,
                             0,
                             true,
                             {0.001, 0.012, 0.01},
                             17u + static_cast<std::uint32_t>(k * 4 + i)});
    }
    // Bars and beats count from 0: {4, 1.5, 74, 0.5} begins at beat 17.5 of the loop, which is
    // 11.67 s.
    struct Note {
        int bar;
        double beatAt, midiNote, beats;
    };
    const Note melody[] = {{4, 0, 76, 1.5},  {4, 1.5, 74, 0.5},  {4, 2, 72, 2},   {5, 0, 72, 1},
                           {5, 1, 74, 1},    {5, 2, 76, 2},      {6, 0, 79, 1.5}, {6, 1.5, 76, 0.5},
                           {6, 2, 74, 2},    {7, 0, 76, 3},      {8, 0, 72, 1},   {8, 1, 74, 1},
                           {8, 2, 76, 1},    {8, 3, 79, 1},      {9, 0, 81, 2},   {9, 2, 79, 2},
                           {10, 0, 76, 1.5}, {10, 1.5, 74, 0.5}, {10, 2, 72, 2},  {11, 0, 71, 2},
                           {11, 2, 76, 2}};
    // The added 0.8 s lets a note ring into the next. The last one starts at 30.67 s and ends at
    // 32.8 s, so its tail wraps round.
    for (const Note& n : melody)
        note(5, Tone{n.bar * bar + n.beatAt * beat,
                     n.beats * beat + 0.8,
                     midi(n.midiNote),
                     0,
                     0.09f,
                     {1.0f, 0.0f, 0.25f, 0.0f, 0.08f},
                     {0.01, 0.7, 0.3},
                     0,
                     0,
                     5.0,
                     0.003});
    return finish("Track", std::move(b), 0.6f);
}

using Maker = std::function<ClipRef()>;

// Nothing is synthesised until a maker is called. The order here is the order of names(), and the
// keys must match those in assignTo. A recipe repeats its key because finish stores the name in
// the clip.
const std::vector<std::pair<std::string, Maker>>& makers() {
    static const std::vector<std::pair<std::string, Maker>> table = {
        {"servo1", [] { return servo("servo1", 120, 160, 0.45, 32); }},
        {"servo2", [] { return servo("servo2", 145, 125, 0.45, 28); }},
        {"servo3", [] { return servo("servo3", 95, 125, 0.5, 24); }},
        {"servo4", [] { return servo("servo4", 165, 215, 0.45, 40); }},
        {"servoFinish",
         [] {
             // The motor stopping against its end: a low knock with a little click on top.
             Buffer b(kEffectRate, 0.16);
             add(b, Tone{0, 0.16, 150, 70, 0.6f, {1.0f, 0.3f}, {0.001, 0.04, 0.02}});
             add(b, Noise{0, 0.02, 0.4f, 3000, 0, false, {0.0005, 0.006, 0.005}, 3});
             return finish("servoFinish", std::move(b), 0.5f);
         }},
        {"servoSpin",
         [] {
             Buffer b(kEffectRate, 0.5);
             // The ripple dips to half level 18 times a second, while the vibrato moves the pitch
             // 3 percent either way 9 times a second.
             add(b, Tone{0,
                         0.5,
                         180,
                         240,
                         0.5f,
                         {1.0f, 0.0f, 0.4f, 0.0f, 0.2f},
                         {0.03, 0, 0.1},
                         18,
                         0.5f,
                         9,
                         0.03});
             add(b, Noise{0, 0.5, 0.2f, 1500, 2200, false, {0.03, 0, 0.1}, 5});
             return finish("servoSpin", std::move(b), 0.5f);
         }},
        {"servoMover", [] { return servo("servoMover", 100, 80, 0.6, 22); }},
        {"collector",
         [] {
             // A small bell: two inharmonic partials that ring out.
             Buffer b(kEffectRate, 0.7);
             add(b, Tone{0, 0.7, 1318.5, 0, 0.4f, {1.0f}, {0.002, 0.22, 0.05}});
             add(b, Tone{0, 0.7, 1318.5 * 2.76, 0, 0.12f, {1.0f}, {0.002, 0.08, 0.05}});
             // Struck 0.06 s late and 0.64 s long, it ends with the buffer, so its fade is not cut
             // off.
             add(b, Tone{0.06, 0.64, 1975.5, 0, 0.3f, {1.0f}, {0.002, 0.25, 0.05}});
             return finish("collector", std::move(b), 0.55f);
         }},
        {"error",
         [] {
             // Two slightly detuned low square-ish tones: a buzz that beats, plain but not harsh.
             Buffer b(kEffectRate, 0.38);
             add(b, Tone{0,
                         0.38,
                         110,
                         0,
                         0.4f,
                         {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f},
                         {0.005, 0, 0.06}});
             // 116.5 Hz against 110 beats 6.5 times a second, about two and a half times within
             // the clip.
             add(b,
                 Tone{0, 0.38, 116.5, 0, 0.3f, {1.0f, 0.0f, 0.33f, 0.0f, 0.2f}, {0.005, 0, 0.06}});
             return finish("error", std::move(b), 0.5f);
         }},
        {"select", [] { return click("select", 1800, 0.45f); }},
        {"drag", [] { return swoosh("drag", 0.16, 600, 3500, 0.35f, 11); }},
        {"drop",
         [] {
             return blip("drop", 240, 130, 0.14, 0.55f, {1.0f, 0.15f});
         }},
        {"orderChange",
         [] {
             return notes("orderChange", {79, 84}, 0.06, 0.05);
         }},
        {"switchChange",
         [] {
             Buffer b(kEffectRate, 0.12);
             add(b, Tone{0, 0.05, 1200, 0, 0.4f, {1.0f}, {0.001, 0.01, 0.01}});
             // Starts where the first tick ends, and 0.05 + 0.07 fills the buffer exactly.
             add(b, Tone{0.05, 0.07, 900, 0, 0.4f, {1.0f}, {0.001, 0.012, 0.01}});
             return finish("switchChange", std::move(b), 0.45f);
         }},
        {"rotateButton", [] { return blip("rotateButton", 520, 820, 0.12, 0.45f); }},
        {"playButton",
         [] {
             return notes("playButton", {72, 79}, 0.08, 0.07);
         }},
        {"stopButton",
         [] {
             return notes("stopButton", {79, 72}, 0.08, 0.07);
         }},
        {"speedPlayButton",
         [] {
             return notes("speedPlayButton", {72, 76, 79}, 0.05, 0.05);
         }},
        {"stepPlayButton", [] { return notes("stepPlayButton", {76}, 0.05, 0.06); }},
        {"levelButton",
         [] {
             return notes("levelButton", {69, 81}, 0.03, 0.1, {1.0f, 0.5f, 0.25f, 0.1f});
         }},
        {"calc", [] { return blip("calc", 3000, 2800, 0.03, 0.4f, {1.0f}); }},
        {"transition", [] { return swoosh("transition", 0.8, 300, 1400, 0.3f, 23); }},
        {"levelSuccess",
         [] {
             // Five gaps of 0.12 s and three tau of 0.25 s make 1.35 s.
             return notes("levelSuccess", {72, 76, 79, 84, 88}, 0.12, 0.25,
                          {1.0f, 0.0f, 0.3f, 0.0f, 0.1f}, 0.6f);
         }},
        {"delete",
         [] {
             return blip("delete", 420, 150, 0.2, 0.5f, {1.0f, 0.3f, 0.1f});
         }},
        {"options", [] { return click("options", 1000, 0.45f); }},
        {"pMode",
         [] {
             Buffer b(kEffectRate, 0.12);
             add(b, Tone{0, 0.12, 880, 0, 0.35f, {1.0f}, {0.002, 0.04, 0.02}});
             // Three to two against 880 Hz, a fifth above it.
             add(b, Tone{0, 0.12, 1320, 0, 0.25f, {1.0f}, {0.002, 0.04, 0.02}});
             return finish("pMode", std::move(b), 0.45f);
         }},
        {"partChange", [] { return swoosh("partChange", 0.18, 2500, 6000, 0.3f, 31); }},
        {"combine",
         [] {
             // Two tones that slide together into one.
             Buffer b(kEffectRate, 0.4);
             add(b, Tone{0, 0.4, 600, 740, 0.35f, {1.0f, 0.2f}, {0.01, 0.2, 0.05}});
             add(b, Tone{0, 0.4, 900, 740, 0.35f, {1.0f, 0.2f}, {0.01, 0.2, 0.05}});
             return finish("combine", std::move(b), 0.5f);
         }},
        {"Track", [] { return music(); }},
    };
    return table;
}

// The synthesised set is the same for every world in the process; tests make hundreds of
// sessions and should pay for it once.
const std::map<std::string, ClipRef, std::less<>>& synthesised() {
    // The first call pays for the whole set, music included. Initialisation of a local static runs
    // once, and other threads that arrive meanwhile wait for it.
    static const auto clips = [] {
        std::map<std::string, ClipRef, std::less<>> m;
        for (const auto& [name, make] : makers()) m[name] = make();
        return m;
    }();
    return clips;
}

}  // namespace

// Reads the table's keys without running a maker.
const std::vector<std::string>& ClipLibrary::names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const auto& m : makers()) v.push_back(m.first);
        return v;
    }();
    return all;
}

// Goes past the shared set and runs the recipe again, though the sine and wave tables stay from
// earlier calls.
ClipRef synthesiseClip(std::string_view name) {
    for (const auto& [n, make] : makers())
        if (n == name) return make();
    return nullptr;
}

ClipLibrary ClipLibrary::load(const std::filesystem::path& soundsDir) {
    ClipLibrary lib;
    // A copy of the map, so replacing an entry below changes this library and leaves the shared
    // set as it was.
    lib.clips_ = synthesised();
    std::error_code ec;
    // The error-code form reports a failed lookup as false instead of throwing, so a missing
    // folder leaves the synthesised sounds in use.
    if (soundsDir.empty() || !std::filesystem::is_directory(soundsDir, ec)) return lib;
    for (const std::string& name : names()) {
        const auto file = soundsDir / (name + ".wav");
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        Expected<AudioClip> clip = loadWav(file);
        // A file that reads well but holds no samples would put silence in place of a sound, so it
        // is skipped like a failed read.
        if (!clip || clip->samples.empty()) {
            debugLog("sound not used: " + (clip ? file.string() + ": no samples" : clip.error()));
            continue;
        }
        // Set before the next line moves the clip out of its result.
        clip->name = name;
        lib.clips_[name] = std::make_shared<AudioClip>(std::move(clip).value());
        lib.fromFiles_.push_back(name);
    }
    return lib;
}

// Null for an unknown name. The map's std::less<> allows the lookup without building a
// std::string.
ClipRef ClipLibrary::get(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

// Each listed field is overwritten, with null if the library lacks its name, so a new sound needs
// an entry both here and in makers.
void ClipLibrary::assignTo(SoundManager& m) const {
    const std::pair<const char*, ClipRef SoundManager::*> fields[] = {
        {"servo1", &SoundManager::servo1},
        {"servo2", &SoundManager::servo2},
        {"servo3", &SoundManager::servo3},
        {"servo4", &SoundManager::servo4},
        {"servoFinish", &SoundManager::servoFinish},
        {"servoSpin", &SoundManager::servoSpin},
        {"servoMover", &SoundManager::servoMover},
        {"collector", &SoundManager::collector},
        {"drag", &SoundManager::drag},
        {"drop", &SoundManager::drop},
        {"error", &SoundManager::error},
        {"select", &SoundManager::select},
        {"orderChange", &SoundManager::orderChange},
        {"switchChange", &SoundManager::switchChange},
        {"rotateButton", &SoundManager::rotateButton},
        {"playButton", &SoundManager::playButton},
        {"stopButton", &SoundManager::stopButton},
        {"speedPlayButton", &SoundManager::speedPlayButton},
        {"stepPlayButton", &SoundManager::stepPlayButton},
        {"levelButton", &SoundManager::levelButton},
        {"calc", &SoundManager::calc},
        {"transition", &SoundManager::transition},
        {"levelSuccess", &SoundManager::levelSuccess},
        {"delete", &SoundManager::delete_},
        {"options", &SoundManager::options},
        {"pMode", &SoundManager::pMode},
        {"partChange", &SoundManager::partChange},
        {"combine", &SoundManager::combine},
        {"Track", &SoundManager::Track},
    };
    for (const auto& [name, field] : fields) m.*field = get(name);
}

}  // namespace hm
