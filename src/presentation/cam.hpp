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

// The stretch of world height the camera shows of the band it is in: the space nearer that
// band's centre than a neighbouring band's. A screen so tall that its fitted view reaches past
// it would otherwise show (and take presses on) the neighbours' controls.
struct BandSpan {
    float bottom = 0, top = 0;
};
BandSpan shownBandSpan(World& world);

// Bars in the background's colour over whatever the view shows beyond its band's span, so no
// neighbouring band is seen, and a press that starts on them is kept from everything: a window
// open in the windows band blocks the board below it at every screen shape. It must stand on
// the scene's first object, so that it sees each frame's input before anything reads it.
class BandFrame : public Behaviour {
  public:
    ObjectRef topBar, bottomBar;

    void update() override;
    int quietFrames(float, int) const override;
    // Puts the bars at the edges of the span the camera shows now.
    void placeBars();

  private:
    void placeBars(const BandSpan& span);

    bool swallowing_ = false;  // the press under way started on a bar
    // The view the bars were last placed for: their span and size follow from it.
    struct ViewKey {
        float x = 0, y = 0, halfHeight = -1;
        int width = -1, height = -1, scale = -1;
        bool operator==(const ViewKey&) const = default;
    };
    ViewKey viewNow() const;
    ViewKey viewPlaced_;
};
inline constexpr const char* kBandFrameName = "BandFrame";
// After a jump of the camera: the bars follow it before the frame is drawn.
void placeBandFrame(World& world);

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
