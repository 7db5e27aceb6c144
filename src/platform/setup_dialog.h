#pragma once

// The set-up dialog: a small window that asks how to run the show before anything else is
// shown. SDL2 window and renderer, Dear ImGui for the controls.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_settings.h"
#include "platform/setup_choices.h"

namespace qf {

// The dialog could not be shown (no display, no renderer); the message has SDL's reason.
class SetupDialogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control's box as drawn: window pixels, right and bottom exclusive.
struct SetupControlBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Stands in for the user in tests. Clicks go through the dialog's widgets with a simulated
// mouse, so a control that is hidden, overlapped or wired to the wrong action fails the test.
class SetupDialogDriver {
public:
    virtual ~SetupDialogDriver() = default;

    // The dialog's state as of this frame.
    virtual const SetupChoices& choices() const = 0;
    // Queues a click on the button or check box labelled control ("start", "exit",
    // "FullScreen", "MSLinear"), or, with entry, on that entry of the list labelled control
    // ("Resolution", "AspectRatio", "Quality", "Sampling"); the list scrolls to it first.
    // Clicks run in order and take a few frames each. A control that cannot be found within
    // a second's worth of frames ends the dialog with std::logic_error.
    virtual void click(std::string_view control, std::string_view entry = {}) = 0;
    // No click queued or under way.
    virtual bool idle() const = 0;
    // As if the window's close button had been pressed.
    virtual void closeWindow() = 0;

    // What the user saw last frame: where a control (named as for click) was drawn, empty
    // when it was not visible; and the window's colour at (x, y), 0xRRGGBB, 0 outside the
    // window or before the first frame.
    virtual std::optional<SetupControlBox> drawnAt(std::string_view control,
                                                   std::string_view entry = {}) const = 0;
    virtual uint32_t pixel(int x, int y) const = 0;
};

struct SetupDialogOptions {
    // Tests only: called once per frame, before the frame is built, with the frame number
    // from 0. While it is set the real mouse is ignored.
    std::function<void(int64_t frame, SetupDialogDriver& driver)> driver;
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

}  // namespace qf
