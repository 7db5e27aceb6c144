#pragma once

// A stand-in for the user of the set-up dialog, for tests. Clicks go through the dialog's
// widgets with a simulated mouse, so a control that is hidden, overlapped or wired to the wrong
// action fails the test.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/setup_dialog.h"

namespace qf::testing {

// A control's box as drawn: window pixels, right and bottom exclusive.
struct SetupControlBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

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

// Options that run the dialog with a simulated user: driver is called once per frame, before
// the frame is built, with the frame number from 0. The real mouse is ignored.
SetupDialogOptions drivenBy(std::function<void(int64_t frame, SetupDialogDriver& driver)> driver);

}  // namespace qf::testing
