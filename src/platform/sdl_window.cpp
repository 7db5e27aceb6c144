// The real window: SDL2 with a compatibility GL context, multisampled where the driver allows.

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_errors.h"
#include "platform/screen_framebuffer.h"

namespace qf {

namespace {

// What the window reads off SDL's event queue. Kept apart from the window so that tests can
// feed it events without a display.
enum class WindowEventAction { None, Quit, Resize, Key };

// SIZE_CHANGED covers changes made by API calls as well as by the user. The RESIZED event that may
// follow it ends as None, so one resize is handled once. Escape counts as quitting and so is not
// passed on as a key.
WindowEventAction classify(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return WindowEventAction::Quit;
        case SDL_KEYDOWN:
            return event.key.keysym.sym == SDLK_ESCAPE ? WindowEventAction::Quit
                                                       : WindowEventAction::Key;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowEventAction::Quit;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                return WindowEventAction::Resize;
            return WindowEventAction::None;
        default:
            return WindowEventAction::None;
    }
}

// Wraps SDL's lookup as a plain function for the entry-point loader. On some platforms the
// addresses belong to the current context, so it is used only after SDL_GL_MakeCurrent.
void* sdlLookup(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

class SdlWindow final : public MainWindow {
public:
    // The order matters: the attributes shape the window and its context, the entry points need
    // that context current, and the sample choice asks the context which renderer it is. Only then
    // can the frame buffer be made and the first GL call be issued.
    SdlWindow(const DisplaySettings& settings, int32_t screenSamples) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw GlStartupError(std::string("cannot open a window: ") + SDL_GetError());
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN;

        // The window's own frame buffer is single-sampled; its samples, when it has any, live
        // in a frame buffer of ours that is resolved at every swap (decided once the context
        // tells which renderer it is).
        setContextAttributes();
        window_ = SDL_CreateWindow("Vorle::4::Quillfen", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
            // Without a context the window is of no use, so it is dropped and nulled. Both
            // failures then meet in the one check below.
            if (!context_) {
                SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
        }
        if (!window_)
            throw GlStartupError(std::string("cannot create an OpenGL window: ") + SDL_GetError());
        if (settings.fullScreen) {
            // Switch the display to the chosen size, as a full-screen demo does.
            SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, settings.width, settings.height, 0,
                                 nullptr};
            SDL_SetWindowDisplayMode(window_, &mode);
            SDL_ShowCursor(SDL_DISABLE);
        }
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(1);  // no tearing; the music clock keeps the pictures in step
        loadEntryPointsOrThrow(sdlLookup);
        // The size is measured rather than taken from settings, since the platform may grant
        // another one, for example the closest full-screen mode.
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        // Keeps the number wished for, while screen_.samples() tells the number made. A resize
        // asks for the wish again, not for an earlier fallback.
        screenSamples_ = chooseScreenSamples(screenSamples);
        screen_.make(width_, height_, screenSamples_);
        gl.Viewport(0, 0, width_, height_);
        glErrorLog().attach();
    }

    ~SdlWindow() override {
        // Has to happen before the context goes: screen_'s own destructor runs only after this
        // body, when no context is left to delete its buffers in.
        if (context_) screen_.release();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Drains the whole queue on each call. A quit does not stop the loop, so events queued behind
    // it are still handled.
    void pumpMessages() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (classify(event)) {
                case WindowEventAction::Quit:
                    quit();
                    break;
                case WindowEventAction::Resize:
                    // The frame-buffer follows the window.
                    SDL_GL_GetDrawableSize(window_, &width_, &height_);
                    // With no samples, drawing goes to the window's own frame buffer, which the
                    // platform resizes, so there is nothing to remake.
                    if (screen_.samples() > 0) screen_.make(width_, height_, screenSamples_);
                    // GL sets the viewport by itself only when a context is first made current;
                    // without this the picture would keep its old size.
                    gl.Viewport(0, 0, width_, height_);
                    break;
                case WindowEventAction::Key:
                    keyPressed({event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0,
                                event.key.repeat != 0});
                    break;
                case WindowEventAction::None:
                    break;
            }
        }
        if (quitRequested()) quit();  // an interrupt before SDL could queue it
    }

    // The swap shows the window's own buffer, so the samples must be resolved into it first.
    // Rebinding afterwards sends the next frame's drawing to the multisampled buffers again.
    void present() override {
        screen_.resolve();
        SDL_GL_SwapWindow(window_);
        screen_.rebind();
    }
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t samples() const override { return screen_.samples(); }
    bool headless() const override { return false; }
    // Asked anew on each call, so the answer follows a window moved to another display. SDL
    // reports 0 for an unknown rate, which gets the default just as a failed query does.
    double refreshHz() const override {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
            return kDefaultRefreshHz;
        return mode.refresh_rate;
    }

private:
    // SDL reads these while creating the window and the context, so later changes would have no
    // effect on either. The reset clears whatever was set before, and the sizes are minimums.
    static void setContextAttributes() {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0, height_ = 0;
    int32_t screenSamples_ = 0;
    ScreenFramebuffer screen_;
};

}  // namespace

std::unique_ptr<MainWindow> createSdlWindow(const DisplaySettings& settings,
                                            int32_t screenSamples) {
    return std::make_unique<SdlWindow>(settings, screenSamples);
}

// Looks only at the environment and opens no connection, so true does not promise that a window
// can be made. A variable set to an empty string counts as unset.
bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace qf
