#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hm {

// A sound: mono samples in -1..1 at their own rate. Clips are shared, never changed once made,
// so that the mixer thread may read one while the game hands it to another player.
struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    std::vector<float> samples;

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};
using ClipRef = std::shared_ptr<const AudioClip>;

// One change to one sound player. Every device takes the same few commands, so a recording of
// them is enough to play a session's sound again, offline and sample for sample.
struct AudioCommand {
    enum class Kind { Clip, Volume, Pitch, Loop, Play, Pause, Resume, Stop };
    int player = 0;
    Kind kind = Kind::Play;
    float value = 0;  // volume, pitch, or loop (non-zero)
    ClipRef clip;     // Kind::Clip
};

struct PlayerStatus {
    bool playing = false;  // sounding or silenced by pitch 0; a paused player is not playing
    bool paused = false;
    double time = 0;  // seconds into the clip
};

// The sound output the game plays through: numbered players, each holding a clip, a volume, a
// pitch (the playback rate: 2 plays an octave higher in half the time, 0 holds it silent) and
// a loop flag. Play starts the clip from its beginning; Resume goes on where Pause left it.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    virtual int createPlayer() = 0;
    virtual void apply(const AudioCommand& command) = 0;
    virtual PlayerStatus status(int player) const = 0;
    // The world calls this as each frame begins, with the frame's number and length. A device
    // with a clock of its own (a sound card) has no use for it; the headless ones keep time by it.
    virtual void beginFrame(long long /*frame*/, float /*seconds*/) {}
};

}  // namespace hm
