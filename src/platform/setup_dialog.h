#pragma once

// The set-up dialog: a small window that asks how to run the show before anything else is
// shown. SDL2 window and renderer, Dear ImGui for the controls.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "platform/setup_choices.h"

struct ImGuiIO;
struct SDL_Renderer;
struct SDL_Window;

namespace qf {

// The dialog could not be shown (no display, no renderer); the message has SDL's reason.
class SetupDialogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a stand-in for the user joins each frame of the dialog: tests make one
// (tests/support/setup_dialog_driver.h); a viewer's dialog runs without.
class SetupDialogHooks {
public:
    virtual ~SetupDialogHooks() = default;
    // After the back ends' new frame and before ImGui's, with the frame number from 0: may
    // replace the mouse in io.
    virtual void beforeFrame(int64_t frame, ImGuiIO& io) = 0;
    // After each clickable control, ImGui's current item, with its list entry or empty.
    virtual void controlDrawn(const char* control, const std::string& entry) = 0;
    // Whether the list labelled control should scroll so that entry shows.
    virtual bool wantsShown(const char* control, const std::string& entry) const = 0;
    // Once the frame is drawn and before it is shown.
    virtual void frameDrawn(SDL_Renderer* renderer) = 0;
};

struct SetupDialogOptions {
    // Tests only: makes the hooks once the window is open.
    std::function<std::unique_ptr<SetupDialogHooks>(SetupChoices& choices, SDL_Window* window)>
        hooks;
};

// Writes defaultDisplaySettings() into settings, shows the dialog until "start", "exit" or
// the window is closed, and writes the user's choices back. Closing the window or pressing
// Escape counts as "start"; SDL's quit request without a window close (Ctrl-C in the
// terminal) counts as "exit".
// Starts SDL's video subsystem if needed and stops it again if it started it; the window,
// renderer and ImGui context are gone when it returns. Throws SetupDialogError when the
// window cannot be shown.
SetupOutcome runSetupDialog(DisplaySettings& settings, const SetupDialogOptions& options = {});

// The modes of SDL's display 0 in SDL's order, for SetupChoices. Needs SDL video.
std::vector<DisplayMode> sdlDisplayModes();

// The resolution of the desktop on SDL's display 0 (where the show's window opens), or none
// when no display answers. Starts SDL video for the question if it is not running.
std::optional<Resolution> desktopResolution();

}  // namespace qf
