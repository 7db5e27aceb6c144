#pragma once

// The smallest shows the playback tests run: every display setting bound to one scalar, the
// music to an array named audio, and a clip that clears the window.

#include <string>

namespace qf::testing {

inline const std::string kBindingsToSettingsAndAudio =
    "bindings:\n"
    "  samples: settings\n"
    "  aspect: settings\n"
    "  msLinear: settings\n"
    "  quality: settings\n"
    "  vertexTextures: settings\n"
    "  audio: audio\n";

// The window cleared to colour for the first 1000 s.
inline std::string clearingShow(const std::string& colour = "#204060ff") {
    return "nodes:\n"
           "  - {class: FloatOperator, name: settings}\n"
           "  - {class: ArrayConstant, name: audio, count: 4}\n"
           "  - {class: RenderTarget, name: screen, mode: 0, clearFlags: 1, clearColor: \"" +
           colour +
           "\"}\n"
           "timeline:\n"
           "  - - {node: screen, start: 0, end: 1000}\n" +
           kBindingsToSettingsAndAudio;
}

}  // namespace qf::testing
