#pragma once

namespace hm {

// Frame time. Game code reads deltaTime(), which the global time scale already multiplies.
class Time {
  public:
    float deltaTime() const { return frame_ * scale_; }
    float unscaledDeltaTime() const { return frame_; }
    float timeScale() const { return scale_; }
    void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
    double time() const { return time_; }
    long long frameCount() const { return frames_; }

    void beginFrame(float frameSeconds) {
        frame_ = frameSeconds;
        time_ += static_cast<double>(frameSeconds) * scale_;
        ++frames_;
    }

  private:
    float frame_ = 1.0f / 60.0f;
    float scale_ = 1.0f;
    double time_ = 0;
    long long frames_ = 0;
};

}  // namespace hm
