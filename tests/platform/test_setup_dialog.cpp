// The real set-up dialog on an X display, clicked through by a simulated user: on the
// current display when there is one, and once on a virtual display of its own (Xvfb).

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/setup_dialog.h"
#include "support/setup_dialog_driver.h"
#include "support/virtual_display.h"

extern char** environ;

namespace {

using namespace qf;
using qf::testing::ScopedEnv;
using qf::testing::SetupControlBox;
using qf::testing::SetupDialogDriver;
using qf::testing::VirtualDisplay;

// One thing the simulated user does once the previous clicks are done.
using Step = std::function<void(SetupDialogDriver&)>;

// Runs the dialog with steps as the user, from the third frame on: by then it has been drawn
// twice, and lists scrolled in the first show where they stay. Five seconds' worth of frames
// is plenty: a click takes a few; past that the window is closed and the test fails.
SetupOutcome runSteps(DisplaySettings& settings, std::vector<Step> steps) {
    size_t next = 0;
    const SetupDialogOptions options =
        qf::testing::drivenBy([&](int64_t frame, SetupDialogDriver& user) {
            if (frame > 300) {
                ADD_FAILURE() << "the dialog is still open after step " << next;
                user.closeWindow();
            } else if (frame >= 2 && user.idle() && next < steps.size()) {
                steps[next++](user);
            }
        });
    const SetupOutcome outcome = runSetupDialog(settings, options);
    EXPECT_EQ(next, steps.size()) << "the dialog ended before its last step";
    return outcome;
}

std::string selectedLabel(const SetupChoices& c) {
    return c.labels(SetupList::Resolution).at(c.selectedIndex(SetupList::Resolution));
}

// The controls a click names alone, each seen where the dialog says it drew it: boxes apart,
// and down each box's left edge (a button's face, a check box's square) one colour, unlike the
// window just left of it and like the others of its kind. A control drawn at another's place,
// or not at all, leaves its box showing the window.
void expectControlsDrawnApart(const SetupDialogDriver& user) {
    struct Control {
        const char* name;
        const char* kind;
    };
    const Control controls[] = {
        {"start", "button"},
        {"exit", "button"},
        {"FullScreen", "check box"},
        {"MSLinear", "check box"},
    };
    std::vector<SetupControlBox> seen;
    std::map<std::string, uint32_t> faces;
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        const std::optional<SetupControlBox> box = user.drawnAt(control.name);
        ASSERT_TRUE(box) << "not drawn";
        for (const SetupControlBox& other : seen) {
            EXPECT_TRUE(box->right <= other.left || other.right <= box->left ||
                        box->bottom <= other.top || other.bottom <= box->top)
                << "drawn over another control";
        }
        seen.push_back(*box);
        const int x = static_cast<int>(box->left) + 3;
        const int top = static_cast<int>(box->top) + 3;
        const int bottom = static_cast<int>(box->bottom) - 4;
        const uint32_t face = user.pixel(x, top);
        EXPECT_EQ(user.pixel(x, bottom), face);
        EXPECT_NE(user.pixel(x - 6, (top + bottom) / 2), face) << "nothing drawn at its place";
        const auto [kindFace, first] = faces.emplace(control.kind, face);
        if (!first) {
            EXPECT_EQ(face, kindFace->second) << "unlike the other " << control.kind;
        }
    }
}

const std::vector<std::string> kWindowedLabels{"640x480", "800x600", "1024x768", "1280x1024",
                                               "1600x1200"};

// The dialog's scenarios on whatever display DISPLAY names. On a display known to offer a
// 32-bit 1024 x 768 mode, the defaults must come back exactly.
void runScenarios(bool offers1024x768) {
    {
        SCOPED_TRACE("start alone");
        DisplaySettings s{4, 1, 1, 0, false, 9.0f, false, false};
        std::string listed;
        const SetupOutcome outcome = runSteps(s, {[&](SetupDialogDriver& user) {
                                                  listed = selectedLabel(user.choices());
                                                  EXPECT_TRUE(user.choices().fullScreen());
                                                  user.click("start");
                                              }});
        EXPECT_EQ(outcome, SetupOutcome::Start);
        const DisplaySettings d = defaultDisplaySettings();
        EXPECT_EQ(std::to_string(s.width) + "x" + std::to_string(s.height), listed);
        if (offers1024x768) {
            EXPECT_EQ(listed, "1024x768");
        }
        EXPECT_EQ(s.samples, d.samples);
        EXPECT_EQ(s.quality, d.quality);
        // The desktop's shape (the virtual display's is 4:3, the defaults'), within the percent
        // that makes a listed aspect the desktop's.
        EXPECT_NEAR(s.aspect / aspectOf({s.width, s.height}), 1.0f, 0.01f);
        if (offers1024x768) {
            EXPECT_EQ(s.aspect, d.aspect);
        }
        EXPECT_TRUE(s.fullScreen && s.msLinear && s.vertexTextures);
    }
    {
        SCOPED_TRACE("controls drawn apart");
        DisplaySettings s;
        runSteps(s, {[](SetupDialogDriver& user) {
                     expectControlsDrawnApart(user);
                     user.closeWindow();
                 }});
    }
    {
        SCOPED_TRACE("windowed, other choices");
        DisplaySettings s;
        std::string fullScreenSize;
        const SetupOutcome outcome =
            runSteps(s, {[&](SetupDialogDriver& user) {
                             fullScreenSize = selectedLabel(user.choices());
                             user.click("FullScreen");
                         },
                         [&](SetupDialogDriver& user) {
                             const SetupChoices& c = user.choices();
                             EXPECT_FALSE(c.fullScreen());
                             EXPECT_EQ(c.labels(SetupList::Resolution), kWindowedLabels);
                             if (offers1024x768) {
                                 EXPECT_EQ(selectedLabel(c), "1024x768");
                             }
                             user.click("Resolution", "1600x1200");
                             user.click("Quality", "Ultra");
                             user.click("Sampling", "No");
                             user.click("AspectRatio", "16:10");
                             user.click("MSLinear");
                         },
                         [&](SetupDialogDriver& user) {
                             EXPECT_EQ(selectedLabel(user.choices()), "1600x1200");
                             EXPECT_FALSE(user.choices().msLinear());
                             user.click("start");
                         }});
        EXPECT_EQ(outcome, SetupOutcome::Start);
        EXPECT_FALSE(s.fullScreen);
        EXPECT_FALSE(s.msLinear);
        EXPECT_EQ(s.width, 1600);
        EXPECT_EQ(s.height, 1200);
        EXPECT_EQ(s.quality, 4);
        EXPECT_EQ(s.samples, 0);
        EXPECT_EQ(s.aspect, 1.6f);
    }
    // Only "exit" and an interrupt from outside cancel; closing the dialog starts the show.
    const auto push = [](uint32_t type, SDL_Keycode key = SDLK_UNKNOWN) {
        return [type, key](SetupDialogDriver&) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        };
    };
    struct Ending {
        const char* name;
        Step step;
        SetupOutcome outcome;
    };
    const Ending endings[] = {
        {"exit", [](SetupDialogDriver& user) { user.click("exit"); }, SetupOutcome::Exit},
        {"close", [](SetupDialogDriver& user) { user.closeWindow(); }, SetupOutcome::Start},
        {"escape", push(SDL_KEYDOWN, SDLK_ESCAPE), SetupOutcome::Start},
        {"interrupt", push(SDL_QUIT), SetupOutcome::Exit},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        DisplaySettings s{4, 1, 1, 0, false, 9.0f, false, true};
        const Step changeQuality = [](SetupDialogDriver& user) { user.click("Quality", "Poor"); };
        EXPECT_EQ(runSteps(s, {changeQuality, ending.step}), ending.outcome);
        EXPECT_EQ(s.quality, 0);
        EXPECT_EQ(s.samples, 2);
    }
    {
        SCOPED_TRACE("a control that is not there");
        DisplaySettings s;
        EXPECT_THROW(runSteps(s, {[](SetupDialogDriver& user) { user.click("Apply"); }}),
                     std::logic_error);
    }
}

TEST(SetupDialog, OnTheCurrentDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set; no display to open";
    runScenarios(false);
}

TEST(SetupDialog, OnItsOwnVirtualDisplay) {
    VirtualDisplay server;
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not come up";
    ScopedEnv display("DISPLAY", server.name());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    runScenarios(true);
    // The video subsystem the dialog started is stopped again.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
