#pragma once

#include <string>

namespace qf::cli {

// The music a command plays when none is named: kel_gigo.mp3 in the current folder, as shows
// expect, else the soundtrack that comes with the program (installed under share/quillfen beside
// its bin folder, or made by the build), so `quillfen play` works from any folder. When neither
// is there, the current folder's name, whose absence the music loader reports.
std::string defaultMusic();

}  // namespace qf::cli
