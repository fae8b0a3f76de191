#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.hpp"
#include "platform/expected.hpp"
#include "platform/math.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/window_control.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace hm {

class Scene;
class World;
struct Camera;
struct Input;

struct WindowOptions {
    int width = 540;  // portrait, like the phone screens the layout is made for
    int height = 960;
    std::string title = "Hexmachina";
    bool vsync = true;
    std::string fontPath;  // empty: SdlRuntime::fontPath()
    Color background = kDefaultBackground;
};

// The game's window: a resizable SDL window with a renderer, the one pointer (left mouse button
// or first touch finger, never both), the game's keys, and a 60 frames per second loop.
class SdlWindow : public WindowControl {
  public:
    // Fails when no window can be opened (no display, no renderer).
    static Expected<std::unique_ptr<SdlWindow>> open(const WindowOptions& options = {});
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Drains the event queue into the input: edges are added to what is already there (clear
    // them after the frame that reads them). A press and release within one frame reach the
    // game on two frames, so each edge is seen. False once the window was asked to close.
    bool pumpEvents(Input& input);

    // Sets the camera's screen size to the window's drawable size, paints the scene, saves a
    // pending screenshot and shows the frame.
    void present(const Scene& scene, Camera& camera);
    // The two halves of present(): the game's drawing (and a pending screenshot), then handing
    // the frame to the display.
    void paint(const Scene& scene, Camera& camera);
    void show();

    bool fullscreen() const override;
    void setFullscreen(bool on) override;

    // Whether vsync alone keeps the game at 60 frames per second (a 60 Hz display).
    bool vsyncPacesAtSixty() const;

    // Saves the next presented frame as PNG (read back before it is shown).
    void screenshot(std::string path);
    // Empty when the last screenshot was saved.
    const std::string& screenshotError() const { return screenshotError_; }

    void setBackground(Color c) { background_ = c; }
    Canvas& canvas();
    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    bool vsyncActive() const { return vsync_; }

  private:
    SdlWindow() = default;
    Vec2 outputScale() const;
    void pointerDown(Input& input, Vec2 screen, int source);
    void pointerUp(Input& input, Vec2 screen, int source);
    void saveScreenshot();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    Color background_ = kDefaultBackground;
    bool vsync_ = false;
    bool quit_ = false;

    // Who holds the pointer: 0 nobody, 1 the mouse, 2 a finger.
    int pointerSource_ = 0;
    std::int64_t finger_ = 0;
    bool downThisPump_ = false;
    bool upPending_ = false;
    Vec2 upPosition_{};

    std::string screenshotPath_;
    std::string screenshotError_;
};

}  // namespace hm
