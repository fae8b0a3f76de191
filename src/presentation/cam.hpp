#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

inline constexpr const char* kTagTip = "Tip";
inline constexpr const char* kTagOptions = "Options";
inline constexpr const char* kTagLevelsMenu = "LevelsMenu";

// The camera's bands: it never scrolls, it jumps between them.
inline constexpr float kMainMenuY = -80.4f;
inline constexpr float kLevelSelectY = -50.4f;
inline constexpr float kGameY = 10.6f;
inline constexpr float kWindowsY = 41.0f;

// The camera: fits the screen when created, opens and closes the help windows in the windows
// band, and carries out view changes.
class Cam : public Behaviour {
  public:
    float scrH = 0, scrW = 0;
    float t = 10;
    ObjectRef Fader;
    float posY = kGameY;
    TemplateRef PushPullTip, MoverTip, SwitcherTip, RotatorTip, SpinnerTip, CombinerTip,
        MovingModulesTip, SpeedPlayTip, pModeTip, UnitBTip, Level26Tip;
    TemplateRef Options, mOptions, LevelsMenu, CloudDownload;
    ObjectRef go;

    void awake() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void ShowTip(const std::string& name);
    void CloseTip();
    void MoveToPos(const std::string& view);

  private:
    void go2();
    void moveCamera(float y);
};

}  // namespace hm
