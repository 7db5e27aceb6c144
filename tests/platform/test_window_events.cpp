// The real SDL window on a private virtual display: its drawable size, its multisampling, and
// the events that end the show (Escape, closing the window), injected into its queue.

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "support/virtual_display.h"

namespace qf {
namespace {

using testing::ScopedEnv;
using testing::VirtualDisplay;

class WindowEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GLX unloads the driver when the last window goes, and LeakSanitizer cannot match
        // the driver's process-long allocations to its suppressions once it is unmapped:
        // keep it mapped.
        for (const char* library :
             {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
        display_ = new VirtualDisplay;
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (!display_->installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not come up";
        env_.emplace("DISPLAY", display_->name());
    }

    static VirtualDisplay* display_;
    std::optional<ScopedEnv> env_;
};
VirtualDisplay* WindowEvents::display_ = nullptr;

DisplaySettings windowed(int width, int height) {
    DisplaySettings s;
    s.width = width;
    s.height = height;
    s.fullScreen = false;
    return s;
}

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// Death tests run before the others, while this process has no GL threads yet; the child is a
// fork that reuses the suite's display.
using WindowEventsDeathTest = WindowEvents;

TEST_F(WindowEventsDeathTest, TheDefaultReactionEndsTheProcessWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            auto window = createSdlWindow(windowed(64, 48));
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&key);
            window->pumpMessages();
            std::exit(7);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

// The drawing area is the chosen size; its samples are what was asked for, and by default none
// on Mesa's software rasteriser (what these tests run on), where they would cost a third of a
// frame.
TEST_F(WindowEvents, DrawingAreaIsExactlyTheChosenSizeWithTheSamplesAskedFor) {
    struct Case {
        int32_t asked, samples;
    } cases[] = {{kAutoScreenSamples, 0}, {4, 4}, {2, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto window = createSdlWindow(windowed(320, 200), c.asked);
        EXPECT_EQ(window->width(), 320);
        EXPECT_EQ(window->height(), 200);
        EXPECT_FALSE(window->headless());
        EXPECT_EQ(window->samples(), c.samples);
        GLint viewport[4];
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 320);
        // Drawing goes to the screen (the samples, when there are any), resolved into the
        // window's own buffer for showing.
        gl.ClearColor(0, 1, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (window->samples() > 0) {
            gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, screenFramebuffer());
            gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
            gl.BlitFramebufferEXT(0, 0, 320, 200, 0, 0, 320, 200, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
        }
        uint8_t pixel[4] = {};
        gl.ReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], 255);
        window->present();
    }
}

TEST_F(WindowEvents, EscapeAndClosingEndTheShowOtherKeysDoNot) {
    auto window = createSdlWindow(windowed(64, 48));
    int quits = 0;
    window->setQuitHandler([&] { ++quits; });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    push(key);
    window->pumpMessages();
    EXPECT_EQ(quits, 0) << "space does nothing";

    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    window->pumpMessages();
    EXPECT_EQ(quits, 1) << "Escape";

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    window->pumpMessages();
    EXPECT_EQ(quits, 2) << "the window's close button";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pumpMessages();
    EXPECT_EQ(quits, 3) << "a quit request";
}

TEST_F(WindowEvents, KeysGoToTheKeyHandlerWithShiftAndRepeat) {
    auto window = createSdlWindow(windowed(64, 48));
    int quits = 0;
    window->setQuitHandler([&] { ++quits; });
    std::vector<std::tuple<int32_t, bool, bool>> keys;
    window->setKeyHandler([&](const KeyPress& k) { keys.emplace_back(k.key, k.shift, k.repeat); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    push(key);
    key.key.keysym.sym = SDLK_RIGHT;
    key.key.keysym.mod = KMOD_RSHIFT;
    key.key.repeat = 1;
    push(key);
    SDL_Event release = key;
    release.type = SDL_KEYUP;  // only presses count
    push(release);
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.mod = KMOD_NONE;
    key.key.repeat = 0;
    push(key);
    window->pumpMessages();
    EXPECT_EQ(keys, (std::vector<std::tuple<int32_t, bool, bool>>{{SDLK_SPACE, false, false},
                                                                  {SDLK_RIGHT, true, true}}));
    EXPECT_EQ(quits, 1) << "Escape still quits, and is no key for the handler";
}

}  // namespace
}  // namespace qf
