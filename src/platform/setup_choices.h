#pragma once

// What the set-up dialog offers and how the user's picks become a DisplaySettings record,
// without any window: the dialog (setup_dialog.h) only draws this state and forwards clicks.
// Also the parsers of the same choices given as command-line options.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_settings.h"

namespace qf {

// What the user gets by pressing "start" without touching anything.
DisplaySettings defaultDisplaySettings();

// How the dialog ended: "start" (or closing its window) runs the show, "exit" ends the program.
enum class SetupOutcome { Start, Exit };

struct Resolution {
    int32_t width = 0;   // pixels
    int32_t height = 0;  // pixels
    bool operator==(const Resolution&) const = default;
};

// One display mode as the platform reports it.
struct DisplayMode {
    int32_t width = 0;         // pixels
    int32_t height = 0;        // pixels
    int32_t bitsPerPixel = 0;  // storage per pixel: 32 for 8-bit RGB padded to 4 bytes
};

// Lists the display modes of the screen the show will run on, in the platform's order.
using DisplayModeSource = std::function<std::vector<DisplayMode>()>;

// One list of the dialog: labels and the value each entry stands for, in list order.
template <class T>
struct ChoiceList {
    std::vector<std::string> labels;
    std::vector<T> values;
    int32_t index = -1;  // selected entry, -1 for none

    int32_t size() const { return static_cast<int32_t>(values.size()); }
    const T& selected() const { return values.at(static_cast<size_t>(index)); }
};

// The four lists of the dialog, by the label shown above each.
enum class SetupList { Resolution, AspectRatio, Quality, Sampling };

// The dialog's working state: the four lists, the two check boxes and how it ended.
class SetupChoices {
public:
    // Full-screen resolutions are listed from fullScreenModes each time the list is rebuilt
    // for full screen. The lists start at the desktop's resolution and aspect when it is known
    // (the screen's own pixels, unstretched; an aspect the list lacks is added to it), else at
    // 1024x768 and 4:3; both boxes ticked.
    explicit SetupChoices(DisplayModeSource fullScreenModes,
                          std::optional<Resolution> desktop = std::nullopt);

    const ChoiceList<Resolution>& resolutions() const { return resolutions_; }
    const ChoiceList<float>& aspects() const { return aspects_; }
    const ChoiceList<int32_t>& qualities() const { return qualities_; }
    const ChoiceList<int32_t>& samplings() const { return samplings_; }
    // Labels and selection of a list, whatever its value type.
    const std::vector<std::string>& labels(SetupList list) const;
    int32_t selectedIndex(SetupList list) const;

    bool fullScreen() const { return fullScreen_; }
    bool msLinear() const { return msLinear_; }

    // Rebuilds the resolution list when the full-screen box changed since the list was last
    // built (the first call always builds it), keeping the chosen size selected where it is
    // offered. Returns whether it rebuilt. The dialog calls it before every frame.
    bool refreshResolutions();

    // The user's clicks. select throws std::out_of_range for an index outside the list.
    void select(SetupList list, int32_t index);
    void toggleFullScreen() { fullScreen_ = !fullScreen_; }
    void toggleMsLinear() { msLinear_ = !msLinear_; }
    void pressStart() { finish(SetupOutcome::Start); }
    void pressExit() { finish(SetupOutcome::Exit); }
    // Any other way of closing the dialog (window close button, Escape) counts as "start".
    void close() { finish(SetupOutcome::Start); }

    bool running() const { return !outcome_; }
    // Start while the dialog runs.
    SetupOutcome outcome() const { return outcome_.value_or(SetupOutcome::Start); }

    // Writes the selected entries and both boxes into settings; vertexTextures is left alone.
    // Needs a built resolution list.
    void writeBack(DisplaySettings& settings) const;

private:
    void finish(SetupOutcome outcome);
    std::vector<Resolution> listResolutions() const;

    DisplayModeSource fullScreenModes_;
    Resolution startSize_;  // selected (or the nearest offered) when the list is first built
    ChoiceList<Resolution> resolutions_;
    ChoiceList<float> aspects_;
    ChoiceList<int32_t> qualities_;
    ChoiceList<int32_t> samplings_;
    bool fullScreen_ = true;
    bool msLinear_ = true;
    std::optional<bool> listedFullScreen_;  // the box's state when the list was last built
    std::optional<SetupOutcome> outcome_;   // empty while running
};

// The windowed sizes offered, smallest first.
const std::vector<Resolution>& windowedResolutions();

// The aspect of a screen of that many pixels: its width / height, as the dialog's lists and
// --size give it.
float aspectOf(Resolution size);

// [SECTION] Command-line options
//
// The same choices given on the command line. Each parser takes the option's value and the
// option's name (for the message) and throws OptionValueError for a value it does not accept.

class OptionValueError : public std::invalid_argument {
public:
    // Message: option, the value in quotes, then what the option accepts.
    OptionValueError(std::string_view option, std::string_view value, std::string_view accepted);
    const std::string& option() const { return option_; }
    const std::string& value() const { return value_; }

private:
    std::string option_;
    std::string value_;
};

// Largest width or height accepted by parseSizeOption.
constexpr int32_t kMaxOptionSide = 16384;

// "WIDTHxHEIGHT" with each side 1..kMaxOptionSide, e.g. "1280x720".
Resolution parseSizeOption(std::string_view value, std::string_view option = "--size");
// The words that stand for the desktop's own resolution where a window is shown: "native",
// "desktop" (any case).
bool isNativeSizeWord(std::string_view value);
// "W:H" with positive integers ("4:3", "16:10" give the dialog's values exactly) or a decimal
// width / height from 0.1 to 10.
float parseAspectOption(std::string_view value, std::string_view option = "--aspect");
// A quality label in any case ("medium") or its number 0..4.
int32_t parseQualityOption(std::string_view value, std::string_view option = "--quality");
// 0, 2 or 4, or the dialog's labels "No", "2x", "4x" in any case.
int32_t parseSamplesOption(std::string_view value, std::string_view option = "--samples");
// on/off, true/false, yes/no or 1/0, in any case.
bool parseSwitchOption(std::string_view value, std::string_view option = "--ms-linear");

}  // namespace qf
