/*
 * Keeps what both kinds of window share: the frame buffer that stands for the screen, the ways of
 * ending a run and the start-up checks. A quit asked for from elsewhere sets a flag and, where
 * SDL's events are running, queues a quit event; a window's own quit runs its handler or ends the
 * process. The entry-point table has to be loaded before bindScreen, which calls through it.
 */
#include "platform/gl_context.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/gl_api.h"

namespace qf {

namespace {
GLuint gScreenFramebuffer = 0;
}  // namespace

uint32_t screenFramebuffer() {
    return gScreenFramebuffer;
}

void setScreenFramebuffer(uint32_t framebuffer) {
    gScreenFramebuffer = framebuffer;
}

void bindScreen() {
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gScreenFramebuffer);
}

// A handler may return, and the run then goes on; without one this call does not come back.
void MainWindow::quit() {
    if (quit_) {
        quit_();
        return;
    }
    quitProcessNow();
}

void quitProcessNow() {
    // _Exit flushes no stdio buffers and runs no destructors, so buffered output would be lost
    // without this.
    std::fflush(nullptr);
    // Gives back a changed display mode and the audio device; nothing else needs tearing down.
    if (SDL_WasInit(0) != 0) SDL_Quit();
    std::_Exit(0);
}

namespace {
std::atomic<bool> quitAsked{false};
}

void requestQuit() {
    // Set before the SDL test, so the request is kept even when there is no event queue to push
    // to.
    quitAsked = true;
    // Windows and the set-up dialog read SDL's queue; a pushed quit reaches them as a click on
    // the close box would.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
}

bool quitRequested() {
    return quitAsked;
}

void showErrorBox(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr);
}

std::string sizeBeyondGlLimits(int32_t width, int32_t height, const GlSizeLimits& limits) {
    const struct {
        const char* what;
        int32_t width, height;
    } checks[] = {{"viewports", limits.viewportWidth, limits.viewportHeight},
                  {"textures (the show's off-screen targets)", limits.texture, limits.texture},
                  {"render buffers (the show's off-screen targets)", limits.renderbuffer,
                   limits.renderbuffer}};
    for (const auto& check : checks) {
        // A limit of 0 is unknown and is passed over; a size equal to the limit fits. Against a
        // texture limit of 4096, 4097x100 fails and 4096x4096 passes.
        if (check.width > 0 && check.height > 0 && (width > check.width || height > check.height))
            return "the GL driver's " + std::string(check.what) + " are at most " +
                   std::to_string(check.width) + "x" + std::to_string(check.height) +
                   ", smaller than " + std::to_string(width) + "x" + std::to_string(height);
    }
    return {};
}

void loadEntryPointsOrThrow(void* (*lookup)(const char*)) {
    const std::vector<std::string> missing = loadGlEntryPoints(lookup);
    if (missing.empty()) return;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    throw GlStartupError("the OpenGL driver does not offer " + names +
                         ", which drawing needs; cannot start");
}

}  // namespace qf
