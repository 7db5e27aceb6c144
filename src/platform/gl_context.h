#pragma once

// The one window of a run and the GL context bound to it: a real SDL2 window, or a headless
// EGL pbuffer of the same size on which the very same drawing runs (servers, CI, video export).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/display_settings.h"

namespace qf {

// Start-up cannot go on: no context, or a GL entry point that drawing needs is missing.
class GlStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key pressed in the window (other than Escape, which quits): its SDL key code, whether Shift
// was held, and whether it is the keyboard's repeat of a key held down.
struct KeyPress {
    int32_t key = 0;
    bool shift = false;
    bool repeat = false;
};

// The refresh rate assumed where a display does not give one.
inline constexpr double kDefaultRefreshHz = 60.0;

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // Handles every waiting window event and returns when none is left. Escape or closing the
    // window calls the quit handler (by default: end the process at once with exit code 0).
    virtual void pumpMessages() = 0;
    // Shows the frame just drawn.
    virtual void present() = 0;
    // Size of the drawable area in pixels.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // Samples per pixel of the window's drawing area: 4, 2 or 0.
    virtual int32_t samples() const = 0;
    virtual bool headless() const = 0;
    // How many frames a second the display shows: its refresh rate, kDefaultRefreshHz when it
    // does not say (and for a headless window, which has none).
    virtual double refreshHz() const = 0;

    using QuitHandler = std::function<void()>;
    void setQuitHandler(QuitHandler handler) { quit_ = std::move(handler); }
    // Called from pumpMessages for every key pressed; by default keys other than Escape do
    // nothing. A headless window has no keys.
    using KeyHandler = std::function<void(const KeyPress&)>;
    void setKeyHandler(KeyHandler handler) { key_ = std::move(handler); }

protected:
    void quit();
    void keyPressed(const KeyPress& key) {
        if (key_) key_(key);
    }

private:
    QuitHandler quit_;
    KeyHandler key_;
};

// Ends the process at once with exit code 0, as Escape and closing the window do: output is
// flushed and the display mode restored, nothing else is torn down.
[[noreturn]] void quitProcessNow();

// Samples of the window's drawing area: left to chooseScreenSamples (4 on a graphics card,
// none on a software rasteriser), or 0, 2 or 4.
constexpr int32_t kAutoScreenSamples = -1;

// Asks the run to end as Escape ends it; safe from any thread (an interrupt's). The window's
// next pumpMessages (and the set-up dialog) then quit.
void requestQuit();
bool quitRequested();

// A window of exactly settings.width x settings.height (full screen when settings.fullScreen),
// with a compatibility context; multisampled with screenSamples (else 2, else none). The
// entry-point table is loaded before it returns. Throws GlStartupError.
std::unique_ptr<MainWindow> createSdlWindow(const DisplaySettings& settings,
                                            int32_t screenSamples = kAutoScreenSamples);

// The same on Mesa's surfaceless EGL platform, no display needed: a pbuffer of width x height,
// multisampled as a window is (Mesa draws its pbuffers without antialiasing whatever they
// report, so the samples live in a frame buffer of ours that present() resolves). Tests that
// compare pictures exactly ask for 0.
std::unique_ptr<MainWindow> createHeadlessWindow(int32_t width, int32_t height,
                                                 int32_t screenSamples = kAutoScreenSamples);

// The frame buffer that is the window's drawing area: 0 for a real window, the multisampled
// frame-buffer object of a headless one. Whatever "draws into the window" binds this.
uint32_t screenFramebuffer();
// Binds it as the destination and the source of drawing (GL_FRAMEBUFFER).
void bindScreen();
// Makes framebuffer the screen that drawing into the window binds: an editor draws a show's
// window pass into a target of its own and sets the window's back afterwards.
void setScreenFramebuffer(uint32_t framebuffer);

// The largest drawing the driver says it can do; 0 where it did not say.
struct GlSizeLimits {
    int32_t viewportWidth = 0, viewportHeight = 0;
    int32_t texture = 0;       // side of a texture (the show's off-screen targets)
    int32_t renderbuffer = 0;  // side of a render buffer (their samples and depth)
};
// Empty when a width x height picture fits the limits, else what the driver lacks, as a
// sentence for an error message.
std::string sizeBeyondGlLimits(int32_t width, int32_t height, const GlSizeLimits& limits);

// Whether a window can be opened here (a display server is reachable).
bool displayAvailable();

// Shows a start-up failure in a message box with the caption "Error" (the caller reports it as
// text too). Needs a display.
void showErrorBox(const std::string& message);

// Loads the entry-point table through lookup and throws GlStartupError naming any required entry
// point the context lacks. Shared by both kinds of window.
void loadEntryPointsOrThrow(void* (*lookup)(const char*));

}  // namespace qf
