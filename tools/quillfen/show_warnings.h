#pragma once

// The show checker (authoring/show_check.h) for the tool's opened shows: what `check` reports,
// `compile` prints after a good compile, and a watched show can name after each reload.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "show_check.h"
#include "stream_source.h"

namespace qf::cli {

// The warnings for an opened show: at source positions for a source, at byte offsets for a
// stream. With the music's length, clips that start after it are named too.
std::vector<authoring::ShowWarning> checkOpenedShow(const StreamSource& source,
                                                    std::optional<double> musicSeconds = {});

// The music's length in seconds, as libmpg123 counts it in the file, as a show in play finds
// its end. Throws the music's error for a file that is no MP3.
double musicSeconds(const std::filesystem::path& music);

// Each warning on a line of its own.
void printWarnings(const std::vector<authoring::ShowWarning>& warnings, std::FILE* out);
// The warnings as a JSON array of objects: file, line and column (for a source), offset,
// item, loading, node, class, field and message.
std::string warningsJson(const std::vector<authoring::ShowWarning>& warnings);
// Under --strict warnings fail the command: says so on stderr and returns kFailureExit, or 0
// when there are none.
int strictExit(const std::vector<authoring::ShowWarning>& warnings);

}  // namespace qf::cli
