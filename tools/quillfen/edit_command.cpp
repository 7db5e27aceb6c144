// quillfen edit: the show editor (tools/editor) on a show source, in a window.

#include <filesystem>
#include <optional>

#include "commands.h"
#include "display_options.h"
#include "editor.h"
#include "interrupts.h"
#include "option_checks.h"
#include "option_groups.h"
#include "platform/gl_context.h"
#include "session_options.h"
#include "shell_completion.h"
#include "stream_source.h"
#include "usage.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

struct EditOptions {
    std::string source;
    DisplayOptions display;
    std::string music;
    bool noAudio = false;
    double time = 0;
    std::string select;
    bool stats = false;
    std::optional<std::string> osc;  // [HOST:]PORT of the remote control
};

int runEdit(const EditOptions& options) {
    if (!isShowSource(options.source))
        throw UsageError("edit: " + options.source +
                         " is no show source (.yaml): a stream has no text to edit; "
                         "'quillfen decompile' makes one");
    // Before the window: a source that does not compile, or a time past its end, stops here.
    const StreamSource source = openStream(options.source);
    if (options.time > 0) refusePastTheEnd("--time", options.time, lengthOf(source));
    if (!displayAvailable()) throw CommandError("no display to open the editor's window on");
    editor::EditorOptions editor;
    editor.source = options.source;
    editor.session = sessionOptions(source, options.display, fs::path(options.music),
                                    SessionOptions::Surface::Window);
    editor.audio = !options.noAudio;
    editor.startSeconds = options.time;
    editor.select = options.select;
    editor.stats = options.stats;
    if (options.osc) editor.osc = remote::parseEndpoint(*options.osc);
    editor.report = printMessage;
    // An interrupt ends the editor as Escape does, between frames: an edit being written is
    // written whole first (a second one ends at once, and a file being written stays as it was).
    setInterruptAction([](int) { requestQuit(); });
    const int code = editor::runEditor(editor);
    // The editor is closed and its file whole: the process ends at once, as play's does
    // (SDL has unloaded the GL driver with the window, and what the driver keeps for the
    // process's life would otherwise be left to the exit handlers).
    if (code == 0) quitProcessNow();
    return code;
}

RunCommand addEdit(CLI::App& command) {
    auto options = std::make_shared<EditOptions>();
    offerFiles(command.add_option("SOURCE", options->source, "show source file, edited in place"),
               {".yaml", ".yml"})
        ->required();
    addDisplayOptions(&command, options->display, false);
    addMusicOption(command, options->music);
    command.add_flag("--no-audio", options->noAudio, "play silently, timed by the system clock");
    command.add_option("--time", options->time, "where the playhead starts, in seconds (paused)")
        ->capture_default_str()
        ->check(showTime());
    command.add_option("--select", options->select, "the node selected at the start, by name");
    command.add_flag("--stats", options->stats,
                     "print what the frames cost at the end: the editor's panels on the CPU and "
                     "in GL, and the show's frames");
    command
        .add_option("--osc", options->osc,
                    "remote control over OSC on this UDP port, on loopback unless a HOST is "
                    "named, as play takes it: values set go into the running show and not the "
                    "file until a field's Keep writes them")
        ->type_name("[HOST:]PORT")
        ->check(oscEndpoint());
    command.footer(
        "Every edit is written to SOURCE at once, whole (a temporary file renamed over it), as "
        "a one-line change where it can be; values change in the running show without a "
        "reload, links, sizes, texts and the graph's shape reload it. Ctrl-Z undoes, Ctrl-Y "
        "or Ctrl-Shift-Z redoes; Escape or closing the window ends the editor.");
    return [options] { return runEdit(*options); };
}

const CommandEntry registered{
    "edit",
    "Edit a show source in a window: the show, its timeline, graph, fields and curves; every "
    "change is written to the source",
    addEdit};

}  // namespace

}  // namespace qf::cli
