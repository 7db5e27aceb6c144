#pragma once

// The set-up dialog's choices as command-line options, shared by play and render.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>

#include "core/display_settings.h"
#include "platform/setup_choices.h"

namespace qf::cli {

struct DisplayOptions {
    std::string size, aspect, quality, samples, msLinear, screenSamplesText;
    bool fullScreen = false, windowed = false;

    // Whether the user gave any of them (then the set-up dialog is not shown).
    bool any() const;
    // The dialog's defaults with the given options applied (their values were checked while the
    // command line was read). A size without --aspect is drawn unstretched: its own width /
    // height is the aspect. "--size native" must have been resolved first.
    DisplaySettings settings() const;
    // Puts the desktop's resolution in place of "--size native" (or "desktop"); desktop asks for
    // it. Throws CommandError when no display answers.
    void resolveNativeSize(const std::function<std::optional<Resolution>()>& desktop);
    // Samples of the window's own drawing area: kAutoScreenSamples unless --screen-samples.
    int32_t screenSamples() const;
};

// "Poor" ... "Ultra" for a quality 0 to 4.
const char* qualityName(int32_t quality);

// withWindowMode adds --fullscreen / --windowed and "--size native" (play only: a render has no
// window).
void addDisplayOptions(CLI::App* command, DisplayOptions& options, bool withWindowMode);

}  // namespace qf::cli
