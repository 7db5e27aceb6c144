// quillfen play: the show as a viewer sees it, in a window (or headless for servers).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "commands.h"
#include "display_options.h"
#include "frame_range.h"
#include "huge_pages.h"
#include "interrupts.h"
#include "option_checks.h"
#include "option_groups.h"
#include "platform/gl_context.h"
#include "platform/setup_dialog.h"
#include "play_remote.h"
#include "playback/player_startup.h"
#include "session_options.h"
#include "source_watch.h"
#include "standard_streams.h"
#include "stream_source.h"
#include "usage.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

struct PlayOptions {
    std::string stream;  // empty: the embedded stream
    DisplayOptions display;
    std::string music;
    bool noAudio = false;
    bool headless = false;
    double from = 0;                     // seconds into the show where playing starts
    std::optional<double> until;         // default: the show's end
    bool stats = false;                  // frame-time statistics at the end
    bool watch = false;                  // reload the show when its files change
    std::optional<std::string> osc;      // [HOST:]PORT of the remote control
    std::optional<std::string> audioIn;  // a capture device in the place of the music
    bool musicGiven = false;             // --music on the command line
};

void checkTimes(const PlayOptions& options, const ShowEnd& end) {
    refusePastTheEnd("--from", options.from, end);
    if (options.until) {
        refusePastTheEnd("--until", *options.until, end);
    } else if (options.from >= end.seconds) {
        std::ostringstream message;
        message << "nothing to play between --from " << options.from << " and the show's end at "
                << end.seconds << " s";
        throw CommandError(message.str());
    }
}

int runPlay(PlayOptions options) {
    if (options.watch && (options.stream.empty() || isStandardStream(options.stream)))
        throw UsageError("--watch needs a STREAM or show source file to watch");
    if (options.until && options.from >= *options.until) {
        std::ostringstream message;
        message << "--from " << options.from << ": the show would end before it starts (--until "
                << *options.until << ")";
        throw UsageError(message.str());
    }
    if (options.audioIn && options.musicGiven)
        throw UsageError("--audio-in plays no music: leave out --music");
    restartWithHugePages();
    options.display.resolveNativeSize(desktopResolution);
    const StreamSource source = openStream(options.stream);
    // Before the set-up dialog and the window; the music's end is known once the show is open.
    if (options.from > 0 || options.until) checkTimes(options, lengthOf(source));
    // The player opens its own session (player_startup.h) from these.
    PlayerOptions player;
    player.session = sessionOptions(
        source, options.display, fs::path(options.music),
        options.headless ? SessionOptions::Surface::Headless : SessionOptions::Surface::Window);
    player.audio = !options.noAudio;
    if (options.audioIn) {
        player.session.music.reset();
        player.audioInput = *options.audioIn;
    }
    player.fromSeconds = musicPositionOf(options.from);
    player.untilSeconds = options.until;
    std::optional<SourceWatch> watch;
    player.showOpened = [&](ShowSession& session) {
        checkTimes(options, showEndOf(session, options.music));
        if (!watch) return;
        if (session.music()) watch->setMusicSeconds(session.music()->lengthSeconds());
        // What a reload will say of a faulty save, said of the show as it starts too.
        for (const std::string& line : watch->warningLines(source)) printMessage(line);
    };
    player.stats = options.stats;
    player.report = printMessage;
    if (options.watch) {
        watch.emplace(options.stream, source.files);
        player.pollShow = [&] { return watch->poll(); };
        printMessage("watching " + options.stream + " for changes");
    }
    std::unique_ptr<remote::OscRemote> osc;
    if (options.osc) osc = startRemote(*options.osc, options.stream, player);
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

RunCommand addPlay(CLI::App& command) {
    auto options = std::make_shared<PlayOptions>();
    addStreamArgument(command, options->stream);
    addDisplayOptions(&command, options->display, true);
    addMusicOption(command, options->music);
    command.add_flag("--no-audio", options->noAudio, "play silently, timed by the system clock");
    command.add_flag("--headless", options->headless,
                     "draw into an off-screen surface: nothing is shown (servers, tests)");
    command.add_option("--from", options->from, "start playing at this time in seconds")
        ->capture_default_str()
        ->check(showTime());
    command
        .add_option("--until", options->until,
                    "end the show at this time in seconds (default: the show's end)")
        ->check(showTime());
    command.add_flag("--stats", options->stats,
                     "print frame-time statistics at the end: frames shown and dropped, "
                     "percentiles, the slowest moments");
    command.add_flag("--watch", options->watch,
                     "reload the show when its file (or a PNG it names) changes on disk, at the "
                     "same moment of the music; a faulty save is reported and the last good "
                     "show plays on");
    command
        .add_option("--osc", options->osc,
                    "remote control over OSC on this UDP port, on loopback unless a HOST is "
                    "named (0.0.0.0: every interface): /set, /get, /map, /time, /pause, /play")
        ->type_name("[HOST:]PORT")
        ->check(oscEndpoint());
    command
        .add_option("--audio-in", options->audioIn,
                    "feed the show's audio target from a capture device (the default one, or "
                    "--audio-in=DEVICE) instead of the music; the show runs on a steady clock")
        ->expected(0, 1)
        ->type_name("[DEVICE]");
    return [options, &command] {
        options->musicGiven = command.count("--music") > 0;
        return runPlay(*options);
    };
}

const CommandEntry registered{
    "play",
    "Play a show with its music (the embedded show by default). Without display options, the "
    "set-up dialog asks for them",
    addPlay};

}  // namespace

}  // namespace qf::cli
