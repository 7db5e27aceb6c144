#pragma once

// How the commands open a show: the stream and the display options become the session's
// options in one place, and a context the driver cannot make is reported against --size.

#include <filesystem>
#include <optional>

#include "display_options.h"
#include "playback/show_session.h"
#include "stream_source.h"

namespace qf::cli {

// The session of a show given on the command line: its stream, the display options as the
// settings and the window's samples (a headless surface is never full screen), and the music,
// when there is one. The source must outlive the session.
SessionOptions sessionOptions(const StreamSource& source, const DisplayOptions& display,
                              std::optional<std::filesystem::path> music = std::nullopt,
                              SessionOptions::Surface surface = SessionOptions::Surface::Headless);

// ShowSession::open; a context that cannot be made throws CommandError naming --size.
void openSession(ShowSession& session, const ShowSession::Hooks& hooks = {});

// Before anything is drawn: refuses (CommandError naming --size) a size whose frames would not
// fit in the memory the machine has free, counting the surface they are drawn on and the
// `framesHeld` copies the command keeps at once (read back, queued for the encoder).
void refuseFramesBeyondMemory(const SessionOptions& options, int64_t framesHeld);

// Running out of memory while the show opens or draws, said against the options that decide how
// much a frame takes.
[[noreturn]] void throwOutOfMemory(const DisplaySettings& settings);

}  // namespace qf::cli
