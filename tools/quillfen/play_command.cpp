// quillfen play: the show as a viewer sees it, in a window (or headless for servers).

#include <cstdio>
#include <optional>
#include <sstream>

#include "commands.h"
#include "display_options.h"
#include "huge_pages.h"
#include "interrupts.h"
#include "platform/gl_context.h"
#include "playback/player_startup.h"
#include "source_watch.h"
#include "stream_source.h"

namespace qf::cli {

int runPlay(const PlayOptions& options) {
    if (options.watch && options.stream.empty())
        throw CommandError("--watch needs a STREAM or show source to watch");
    restartWithHugePages();
    const StreamSource source = openStream(options.stream);
    PlayerOptions player;
    player.session.stream = source.bytes;
    player.session.streamLabel = source.label;
    player.session.settings = options.display.settings();
    player.session.surface =
        options.headless ? SessionOptions::Surface::Headless : SessionOptions::Surface::Window;
    player.session.music = options.music;
    player.session.screenSamples = options.display.screenSamples();
    player.audio = !options.noAudio;
    if (options.from >= options.until) {
        std::ostringstream message;
        message << "--from " << options.from << ": the show would end before it starts (--until "
                << options.until << ")";
        throw CommandError(message.str());
    }
    player.fromSeconds = options.from;
    player.endMs = static_cast<int64_t>(options.until * 1000.0 + 0.5);
    player.stats = options.stats;
    player.report = printMessage;
    std::optional<SourceWatch> watch;
    if (options.watch) {
        watch.emplace(options.stream, source.files);
        player.pollShow = [&] { return watch->poll(); };
        printMessage("watching " + options.stream + " for changes");
    }
    if (!options.headless && !displayAvailable())
        throw CommandError(
            "no display to open a window on; use 'quillfen render' to make a video, or "
            "--headless to play without showing anything");
    // With no choice on the command line, the viewer makes them in the set-up dialog.
    player.showSetupDialog = !options.headless && !options.display.any();
    // An interrupt ends the show as Escape does (a second one at once).
    setInterruptAction([](int) { requestQuit(); });
    return runPlayer(player);
}

}  // namespace qf::cli
