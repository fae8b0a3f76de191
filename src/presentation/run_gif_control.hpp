#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"
#include "platform/run_gif_seam.hpp"

namespace hm {

// The results panel's "SAVE GIF" control: a tap asks the platform to keep the run of the solved
// level (the level on the board, its arrangement as solved) as an animated picture, and the
// panel's status line says where it went, or why it did not.
class RunGifControl : public Behaviour {
  public:
    static constexpr const char* kControlName = "SaveGif";
    ObjectRef status;  // the text line under the panel's buttons

    void onEnable() override;
    void update() override;
    int quietFrames(float, int) const override;

    // What a tap does.
    void Save();

  private:
    void show(const std::string& text);
    void report(const RunGifOutcome& outcome);
    bool waiting_ = false;  // a save is being made
};

}  // namespace hm
