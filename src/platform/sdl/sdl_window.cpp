/*
 * Turns SDL's event queue into the game's Input and puts painted scenes on the screen. open()
 * builds the window, the renderer and the canvas in that order, and the destructor takes them down
 * in reverse. Mouse and touch share one pointer through pointerSource_, and a release that arrives
 * in the same pump as its press waits in upPending_ for the next pump. A screenshot request waits
 * in a similar way, in screenshotPath_, until paint() has drawn a frame.
 */
#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <optional>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/painter.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_runtime.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {

// Values for pointerSource_, where 0 means that nobody holds the pointer, so neither may be 0.
constexpr int kMouse = 1;
constexpr int kFinger = 2;

// Maps keycodes, which follow the keyboard layout and not the key's position. Main and keypad
// variants fold into one Key, and pumpEvents() drops whatever gives nullopt.
std::optional<Key> keyOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_DELETE:
        case SDLK_BACKSPACE:  // the key labelled Delete on some keyboards
            return Key::Delete;
        case SDLK_F11:
            return Key::F11;
        case SDLK_LEFTBRACKET:
            return Key::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return Key::RightBracket;
        case SDLK_1:
        case SDLK_KP_1:
            return Key::Num1;
        case SDLK_2:
        case SDLK_KP_2:
            return Key::Num2;
        case SDLK_c:
            return Key::C;
        case SDLK_e:
            return Key::E;
        case SDLK_f:
            return Key::F;
        case SDLK_p:
            return Key::P;
        case SDLK_q:
            return Key::Q;
        case SDLK_s:
            return Key::S;
        case SDLK_v:
            return Key::V;
        case SDLK_x:
            return Key::X;
        case SDLK_y:
            return Key::Y;
        case SDLK_z:
            return Key::Z;
        default:
            return std::nullopt;
    }
}

// The KMOD masks cover the left and right keys, so either one counts.
KeyMods modsOf(Uint16 mod) {
    return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0};
}

}  // namespace

Expected<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowOptions& options) {
    // Touch and mouse each drive the pointer directly; SDL's synthetic copies of one as the
    // other would turn every tap into two.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (std::string error; !SdlRuntime::ensureVideo(&error)) return Failure{error};

    // The constructor is private, which rules out make_unique. From here on an early return
    // destroys w, and the destructor copes with whatever has been built so far.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->background_ = options.background;
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return Failure{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    const Uint32 flags = static_cast<Uint32>(SDL_RENDERER_ACCELERATED) |
                         (options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, flags);
    if (!w->renderer_) {
        debugLog(std::string("no accelerated renderer (") + SDL_GetError() +
                 "); drawing in software");
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->renderer_) return Failure{std::string("cannot create a renderer: ") + SDL_GetError()};
    SDL_RendererInfo info{};
    // Asks the renderer what it really got: a driver may not grant vsync, and the software
    // fallback above does not request it.
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0)
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    w->canvas_ = std::make_unique<SdlCanvas>(w->renderer_, options.fontPath);
    // A puzzle is often watched while it runs; the screen should not dim under it.
    SDL_DisableScreenSaver();
    return w;
}

SdlWindow::~SdlWindow() {
    canvas_.reset();  // its textures belong to the renderer
    // Either pointer is null when open() gave up half way. The renderer draws into the window, so
    // it has to go first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

Canvas& SdlWindow::canvas() {
    return *canvas_;
}

// Output pixels per window unit, which differ on high-DPI displays. A 540x960 window with a
// 1080x1920 output gives {2, 2}, so a mouse at (100, 50) lands on pixel (200, 100). A window
// without size gives {1, 1}, which avoids dividing by zero.
Vec2 SdlWindow::outputScale() const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ww <= 0 || wh <= 0) return {1, 1};
    return {static_cast<float>(ow) / ww, static_cast<float>(oh) / wh};
}

void SdlWindow::pointerDown(Input& input, Vec2 screen, int source) {
    // A press is ignored while another source holds the pointer, and also while a release is
    // waiting, since that release would otherwise end the new press on the next pump.
    if (pointerSource_ != 0 || upPending_) return;
    pointerSource_ = source;
    input.pointerWentDown = true;
    input.pointerIsDown = true;
    input.pointerScreen = screen;
    downThisPump_ = true;
}

void SdlWindow::pointerUp(Input& input, Vec2 screen, int source) {
    // The release of a press that was ignored ends here, so it cannot let go of a pointer held by
    // the other source.
    if (pointerSource_ != source) return;
    pointerSource_ = 0;
    if (downThisPump_) {
        // Keep the press visible for one whole frame; the release follows on the next.
        upPending_ = true;
        upPosition_ = screen;
        return;
    }
    input.pointerWentUp = true;
    input.pointerIsDown = false;
    input.pointerScreen = screen;
}

bool SdlWindow::pumpEvents(Input& input) {
    // The order matters: the flag is reset and the waiting release delivered before polling. A
    // quick tap therefore gives pointerWentDown on one pump and pointerWentUp on the next, and a
    // new press can then be accepted in that second pump.
    downThisPump_ = false;
    if (upPending_) {
        upPending_ = false;
        input.pointerWentUp = true;
        input.pointerIsDown = false;
        input.pointerScreen = upPosition_;
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Vec2 scale = outputScale();
    // Mouse events come in window units and finger events as fractions of the window, so each
    // needs its own conversion to output pixels. A finger at x = 0.5 on an output 1080 wide is at
    // 540.
    auto mouseAt = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
    };
    auto fingerAt = [&](float x, float y) {
        return Vec2{x * static_cast<float>(outW), y * static_cast<float>(outH)};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                break;
            case SDL_KEYDOWN:
                // Modifiers are refreshed before the repeat test, so even a repeated key event
                // keeps them current.
                input.mods = modsOf(e.key.keysym.mod);
                // A held key repeats in the keyboard driver; the game takes one press.
                if (e.key.repeat) break;
                if (const auto k = keyOf(e.key.keysym.sym)) input.pressKey(*k, input.mods);
                break;
            case SDL_KEYUP:
                input.mods = modsOf(e.key.keysym.mod);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    pointerDown(input, mouseAt(e.button.x, e.button.y), kMouse);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    pointerUp(input, mouseAt(e.button.x, e.button.y), kMouse);
                break;
            case SDL_MOUSEMOTION:
                // A hovering mouse moves the pointer too, as long as no finger holds it.
                if (e.motion.which != SDL_TOUCH_MOUSEID && pointerSource_ != kFinger && !upPending_)
                    input.pointerScreen = mouseAt(e.motion.x, e.motion.y);
                break;
            case SDL_FINGERDOWN:
                // The first finger down is remembered by its id. Further fingers are ignored until
                // it lifts, and finger_ means something only while pointerSource_ is kFinger.
                if (pointerSource_ == 0) {
                    finger_ = static_cast<std::int64_t>(e.tfinger.fingerId);
                    pointerDown(input, fingerAt(e.tfinger.x, e.tfinger.y), kFinger);
                }
                break;
            case SDL_FINGERMOTION:
                if (pointerSource_ == kFinger &&
                    static_cast<std::int64_t>(e.tfinger.fingerId) == finger_)
                    input.pointerScreen = fingerAt(e.tfinger.x, e.tfinger.y);
                break;
            case SDL_FINGERUP:
                if (pointerSource_ == kFinger &&
                    static_cast<std::int64_t>(e.tfinger.fingerId) == finger_)
                    pointerUp(input, fingerAt(e.tfinger.x, e.tfinger.y), kFinger);
                break;
            default:
                break;
        }
    }
    // quit_ is never reset, so once closing was requested each later call returns false too.
    return !quit_;
}

void SdlWindow::present(const Scene& scene, Camera& camera) {
    paint(scene, camera);
    show();
}

void SdlWindow::paint(const Scene& scene, Camera& camera) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // An output without size, or a failed query, leaves the camera with its previous dimensions.
    if (w > 0 && h > 0) {
        camera.screenWidth = w;
        camera.screenHeight = h;
    }
    paintScene(scene, camera, *canvas_, background_);
    // Must come after the scene is drawn and before show(), because the back buffer's contents are
    // not dependable once presented.
    if (!screenshotPath_.empty()) saveScreenshot();
}

void SdlWindow::show() {
    SDL_RenderPresent(renderer_);
}

void SdlWindow::screenshot(std::string path) {
    // A second request before the next paint() replaces the first.
    screenshotPath_ = std::move(path);
}

void SdlWindow::saveScreenshot() {
    // The request is taken before any work, so it yields one attempt and a failure is not repeated
    // every frame. The explicit clear() is needed because a moved-from string has no guaranteed
    // contents.
    const std::string path = std::move(screenshotPath_);
    screenshotPath_.clear();
    screenshotError_.clear();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // The surface and the read-back must name the same pixel format, since SDL_RenderReadPixels
    // writes straight into the surface's memory.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        screenshotError_ = std::string("cannot create the screenshot image: ") + SDL_GetError();
    } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                    surface->pitch) != 0) {
        screenshotError_ = std::string("cannot read the frame back: ") + SDL_GetError();
    } else if (IMG_SavePNG(surface, path.c_str()) != 0) {
        screenshotError_ = "cannot write " + path + ": " + SDL_GetError();
    }
    if (surface) SDL_FreeSurface(surface);
    if (!screenshotError_.empty()) debugLog(screenshotError_);
}

bool SdlWindow::fullscreen() const {
    // The desktop flag includes the plain fullscreen bit, so testing for nonzero accepts either
    // kind of fullscreen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::setFullscreen(bool on) {
    // Desktop fullscreen keeps the display's mode: no flicker, and the fit follows the new size.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        debugLog(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

// The display is looked up on each call, so the answer can change when the window moves to another
// monitor. Rates are whole numbers and 58 to 62 pass: 59 counts as sixty, while 144, or 0 for an
// unknown rate, does not.
bool SdlWindow::vsyncPacesAtSixty() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool sixtyHz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                         mode.refresh_rate >= 58 && mode.refresh_rate <= 62;
    return vsync_ && sixtyHz;
}

}  // namespace hm
