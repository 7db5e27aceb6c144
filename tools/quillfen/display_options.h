#pragma once

// The set-up dialog's choices as command-line options, shared by play and render.

#include <CLI/CLI.hpp>
#include <string>

#include "core/display_settings.h"

namespace qf::cli {

struct DisplayOptions {
    std::string size, aspect, quality, samples, msLinear, screenSamplesText;
    bool fullScreen = false, windowed = false;

    // Whether the user gave any of them (then the set-up dialog is not shown).
    bool any() const;
    // The dialog's defaults with the given options applied (their values were checked while the
    // command line was read).
    DisplaySettings settings() const;
    // Samples of the window's own drawing area: kAutoScreenSamples unless --screen-samples.
    int32_t screenSamples() const;
};

// "Poor" ... "Ultra" for a quality 0 to 4.
const char* qualityName(int32_t quality);

// withWindowMode adds --fullscreen / --windowed (play only: a render has no window).
void addDisplayOptions(CLI::App* command, DisplayOptions& options, bool withWindowMode);

}  // namespace qf::cli
