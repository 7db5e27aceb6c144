// A headless context: Mesa's surfaceless EGL platform with a pbuffer, so the same drawing runs
// on servers and in CI with no display (llvmpipe renders on the CPU).

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_errors.h"
#include "platform/screen_framebuffer.h"

namespace qf {

namespace {

std::string eglErrorText(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return what + " failed (EGL error " + code + ")";
}

void* eglLookup(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

class HeadlessWindow final : public MainWindow {
public:
    HeadlessWindow(int32_t width, int32_t height, int32_t screenSamples)
        : width_(width), height_(height) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            throw GlStartupError("headless GL needs EGL_EXT_platform_base, which EGL lacks");
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr))
            throw GlStartupError(eglErrorText("opening Mesa's surfaceless EGL display"));
        if (!eglBindAPI(EGL_OPENGL_API)) throw GlStartupError(eglErrorText("eglBindAPI(OpenGL)"));

        // The pbuffer itself is single-sampled: the samples are in our own frame buffer.
        EGLConfig config = nullptr;
        {
            const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                         EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE,
                                         EGL_OPENGL_BIT,
                                         EGL_RED_SIZE,
                                         8,
                                         EGL_GREEN_SIZE,
                                         8,
                                         EGL_BLUE_SIZE,
                                         8,
                                         EGL_ALPHA_SIZE,
                                         8,
                                         EGL_DEPTH_SIZE,
                                         24,
                                         EGL_STENCIL_SIZE,
                                         8,
                                         EGL_SAMPLE_BUFFERS,
                                         0,
                                         EGL_NONE};
            EGLint found = 0;
            if (!eglChooseConfig(display_, attributes, &config, 1, &found) || found < 1)
                config = nullptr;
        }
        if (!config)
            throw GlStartupError("no EGL configuration offers an RGBA8 pbuffer for OpenGL");

        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        if (surface_ == EGL_NO_SURFACE)
            throw GlStartupError(eglErrorText("creating a " + std::to_string(width) + "x" +
                                              std::to_string(height) + " pbuffer"));
        // A compatibility context: fixed-function matrices and lights beside GLSL 1.20.
        const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1,
                                  EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
        if (context_ == EGL_NO_CONTEXT) throw GlStartupError(eglErrorText("creating a GL context"));
        if (!eglMakeCurrent(display_, surface_, surface_, context_))
            throw GlStartupError(eglErrorText("making the GL context current"));
        loadEntryPointsOrThrow(eglLookup);
        screen_.make(width_, height_, chooseScreenSamples(screenSamples));
        checkDrawableSize();
        gl.Viewport(0, 0, width_, height_);
        glErrorLog().attach();
    }

    ~HeadlessWindow() override {
        if (display_ == EGL_NO_DISPLAY) return;
        screen_.release();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        // The display stays initialised: other contexts of the process may share it.
    }

    // Nothing to pump but a request to end (an interrupt).
    void pumpMessages() override {
        if (quitRequested()) quit();
    }
    // Resolves the samples into the pbuffer, as a window's swap does, and leaves the pbuffer
    // bound for reading: a read-back then sees the finished picture.
    void present() override {
        screen_.resolve();
        eglSwapBuffers(display_, surface_);
        if (screen_.samples() > 0) {
            screen_.rebind();
            gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
        }
    }
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t samples() const override { return screen_.samples(); }
    bool headless() const override { return true; }
    double refreshHz() const override { return kDefaultRefreshHz; }

private:
    // The driver happily makes surfaces it cannot draw into (llvmpipe's multisampled buffers
    // above 2^27 pixels read back nothing, and the picture is blank): its limits are asked, and
    // a corner cleared on the screen and resolved as present() does is read back, before
    // anything is loaded.
    void checkDrawableSize() {
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
        GLint viewport[2] = {0, 0};
        GlSizeLimits limits;
        gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.texture);
        gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limits.renderbuffer);
        limits.viewportWidth = viewport[0];
        limits.viewportHeight = viewport[1];
        const std::string beyond = sizeBeyondGlLimits(width_, height_, limits);
        if (!beyond.empty()) throw GlStartupError(beyond);
        while (gl.GetError() != GL_NO_ERROR) {
        }
        GLint alignment = 4;
        gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.Viewport(0, 0, width_, height_);
        gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        screen_.resolve();
        uint8_t corner[4] = {0, 0, 0, 0};
        gl.ReadPixels(width_ - 1, height_ - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        const GLenum error = gl.GetError();
        screen_.rebind();
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
        if (error != GL_NO_ERROR || corner[1] != 255) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", error);
            throw GlStartupError(
                "the GL driver cannot draw a " + size + " picture" +
                (screen_.samples() > 0
                     ? " with " + std::to_string(screen_.samples()) + " samples per pixel"
                     : std::string()) +
                (error != GL_NO_ERROR ? " (GL error " + std::string(code) + ")" : std::string()) +
                "; choose a smaller size");
        }
    }

    int32_t width_, height_;
    ScreenFramebuffer screen_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<MainWindow> createHeadlessWindow(int32_t width, int32_t height, int32_t samples) {
    if (width <= 0 || height <= 0)
        throw GlStartupError("a headless surface needs a positive size, not " +
                             std::to_string(width) + "x" + std::to_string(height));
    return std::make_unique<HeadlessWindow>(width, height, samples);
}

}  // namespace qf
