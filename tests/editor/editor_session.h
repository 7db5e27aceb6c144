#pragma once

// The editor in a window on a private virtual display, driven by a stand-in user: steps that
// run one after the other, each frame until it says it is done, with the window's own events
// (pushed into SDL's queue, read as the user's) for the mouse and the keys.

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "support/virtual_display.h"

namespace qf::testing {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One thing the user does; true once it is done (the next step starts on the next frame).
using EditorStep = std::function<bool(editor::EditorProbe& probe, int64_t frame)>;

class EditorWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GLX unloads the driver when the last window goes, and LeakSanitizer cannot match the
        // driver's process-long allocations to its suppressions once it is unmapped.
        for (const char* library :
             {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        display_ = new VirtualDisplay("1600x1000x24");
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (!display_->installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not come up";
        env_.emplace("DISPLAY", display_->name());
        dir_ = fs::temp_directory_path() /
               ("qf_editor_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        const fs::path content = fs::path(QF_SOURCE_DIR) / "src/content";
        fs::copy_file(content / "showcase.yaml", dir_ / "showcase.yaml");
        fs::copy_file(content / "showcase.palette.png", dir_ / "showcase.palette.png");
        source_ = dir_ / "showcase.yaml";
    }
    void TearDown() override {
        env_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    editor::EditorOptions options(double time = 20, const std::string& select = "") const {
        editor::EditorOptions o;
        o.source = source_;
        o.session.settings.width = 640;
        o.session.settings.height = 480;
        o.session.settings.aspect = 4.0f / 3.0f;
        o.session.settings.quality = 2;
        o.session.settings.samples = 0;
        o.session.screenSamples = 0;
        o.session.music = fs::path(QF_SAMPLE_MUSIC);
        o.audio = false;
        o.startSeconds = time;
        o.select = select;
        o.report = [](const std::string&) {};
        return o;
    }

    // Runs the editor with the steps; it must end by itself (a step quits it) within
    // maxFrames, else the test fails and the editor is ended. Returns the exit code.
    int run(editor::EditorOptions o, std::vector<EditorStep> steps, int64_t maxFrames = 900) {
        size_t next = 0;
        o.eachFrame = [&](int64_t frame, editor::EditorProbe& probe) {
            if (frame > maxFrames) {
                ADD_FAILURE() << "the editor is still open after step " << next;
                probe.quit();
                return;
            }
            if (next < steps.size() && steps[next](probe, frame)) ++next;
        };
        const int code = editor::runEditor(o);
        EXPECT_EQ(next, steps.size()) << "the editor ended before its last step";
        return code;
    }

    static VirtualDisplay* display_;
    std::optional<ScopedEnv> env_;
    fs::path dir_, source_;
};
inline VirtualDisplay* EditorWindowTest::display_ = nullptr;

// How many lines of two texts differ, for "one line in a diff".
inline int differingLines(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    int differing = 0;
    while (true) {
        const bool more = static_cast<bool>(std::getline(x, p));
        const bool moreToo = static_cast<bool>(std::getline(y, q));
        if (!more && !moreToo) break;
        if (p != q || more != moreToo) ++differing;
    }
    return differing;
}

inline EditorStep quitNow() {
    return [](editor::EditorProbe& p, int64_t) {
        p.quit();
        return true;
    };
}

// [SECTION] What the user does, as window events

inline uint32_t editorWindowId() {
    return SDL_GetWindowID(SDL_GL_GetCurrentWindow());
}

inline void pushMouseMove(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = editorWindowId();
    e.motion.x = static_cast<int32_t>(x);
    e.motion.y = static_cast<int32_t>(y);
    SDL_PushEvent(&e);
}

inline void pushMouseButton(float x, float y, bool down, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = editorWindowId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int32_t>(x);
    e.button.y = static_cast<int32_t>(y);
    SDL_PushEvent(&e);
}

inline void pushKey(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = editorWindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
    }
}

inline void pushWindowClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = editorWindowId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// Waits for frames to pass (the editor's first frames draw the show and lay out the panels).
inline EditorStep waitFrames(int frames) {
    auto left = std::make_shared<int>(frames);
    return [left](editor::EditorProbe&, int64_t) { return --*left <= 0; };
}

// A drag with the left button from the middle of a landmark by (dx, dy), in `moves` moves of
// a frame each: press, moves, release.
inline std::vector<EditorStep> drag(const std::string& landmark, float dx, float dy, int moves = 6,
                                    float fromX = 0.5f) {
    auto start = std::make_shared<ImVec2>();
    std::vector<EditorStep> steps;
    steps.push_back([=](editor::EditorProbe& p, int64_t) {
        const auto box = p.landmark(landmark);
        if (!box) {
            ADD_FAILURE() << landmark << " is not drawn";
            p.quit();
            return true;
        }
        *start = ImVec2(box->min.x + (box->max.x - box->min.x) * fromX, box->centre().y);
        pushMouseMove(start->x, start->y);
        return true;
    });
    steps.push_back([=](editor::EditorProbe&, int64_t) {
        pushMouseButton(start->x, start->y, true);
        return true;
    });
    for (int i = 1; i <= moves; ++i)
        steps.push_back([=](editor::EditorProbe&, int64_t) {
            pushMouseMove(start->x + dx * i / moves, start->y + dy * i / moves);
            return true;
        });
    steps.push_back([=](editor::EditorProbe&, int64_t) {
        pushMouseButton(start->x + dx, start->y + dy, false);
        return true;
    });
    steps.push_back(waitFrames(2));
    return steps;
}

// A click at fromX of the landmark's width, half way down.
inline std::vector<EditorStep> click(const std::string& landmark, float fromX = 0.5f) {
    return drag(landmark, 0, 0, 0, fromX);
}

inline void append(std::vector<EditorStep>& to, const std::vector<EditorStep>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace qf::testing
