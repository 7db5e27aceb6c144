// quillfen: the command-line tool for content streams.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "commands.h"
#include "core/resource_meter.h"
#include "cpu_families.h"
#include "default_music.h"
#include "interrupts.h"
#include "option_checks.h"
#include "render/shader_program.h"
#include "shell_completion.h"

// Writes to standard error, so messages never mix with JSON or other results on standard output.
// It also serves as the shader failure reporter set in main.
void qf::cli::printMessage(const std::string& message) {
    std::fprintf(stderr, "quillfen: %s\n", message.c_str());
}

// Declares the whole command line first, parses it once, then hands the filled options to the one
// command chosen. That command's return value becomes the exit status; an exception derived from
// std::exception becomes one line on standard error and status 1.
int main(int argc, char** argv) {
    // Comes before anything that might start a thread: a thread started earlier would not have the
    // signals blocked, and one delivered there would end the process without the clean-up.
    qf::cli::startInterruptHandling();
    qf::registerCpuFamilies();
    qf::ShaderProgram::setFailureReporter(qf::cli::printMessage);
    CLI::App app{"Quillfen: play, render, inspect and author procedural demo shows.", "quillfen"};
    // Replaces CLI11's own failure text, so a wrong option reads like the errors printed by the
    // catch at the end of main.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("quillfen: error: ") + e.what() + "\n";
    });
    app.set_version_flag("--version", std::string("quillfen ") + QF_VERSION);
    // Exactly one subcommand must be given, so only one of the command tests after parsing can
    // hold.
    app.require_subcommand(1);
    // Before or after the subcommand: every command that loads a show takes it.
    app.fallthrough();
    // Kept as text and converted after parsing; while it is empty, the built-in limit stays
    // untouched.
    std::string memoryBudget;
    app.add_option("--memory-budget", memoryBudget,
                   "most memory a show's results may hold at once, e.g. 512M or 4G (default 2G)");

    // CLI11 keeps references to the fields of this and the other option structs and writes to them
    // while parsing, so they must outlive the parse. A field whose option is absent keeps its
    // initial value.
    qf::cli::InspectOptions inspect;
    auto* inspectCmd = app.add_subcommand(
        "inspect",
        "Summarise a stream: counts, classes, timeline (the embedded stream by default)");
    // STREAM is optional, but a path that is given must name an existing file, or parsing fails
    // before the command starts.
    inspectCmd->add_option("STREAM", inspect.stream, "content stream file")
        ->check(CLI::ExistingFile);
    inspectCmd->add_flag("--json", inspect.json, "print one JSON object");

    qf::cli::EvalOptions eval;
    auto* evalCmd = app.add_subcommand(
        "eval", "Load and precalculate a stream, set a demo time and print one item's result");
    evalCmd->add_option("STREAM", eval.stream, "content stream file")->check(CLI::ExistingFile);
    evalCmd->add_option("--item", eval.item, "item number of the node (1 = first node)")
        ->required()
        ->check(qf::cli::itemNumber());
    // capture_default_str copies the field's value at this moment into the help text; a default
    // assigned later would not show there.
    evalCmd->add_option("--time", eval.time, "demo time in seconds")
        ->capture_default_str()
        ->check(qf::cli::showTime());
    evalCmd->add_flag("--json", eval.json, "print one JSON object");
    evalCmd->add_option(
        "--out", eval.out,
        "write the result to this file (bitmaps and render items: PNG, meshes: OBJ)");
    evalCmd->add_option("--t", eval.samples, "spline sampling A:B:N (N parameters from A to B)");
    qf::cli::addDisplayOptions(evalCmd, eval.display, false);

    qf::cli::CompileOptions compile;
    auto* compileCmd =
        app.add_subcommand("compile", "Compile a show source (YAML) to a content stream");
    compileCmd->add_option("SOURCE", compile.source, "show source file")
        ->required()
        ->check(CLI::ExistingFile);
    // Has no ExistingFile check, unlike SOURCE, because the output may not exist yet.
    compileCmd->add_option("-o,--output", compile.output, "stream file to write")->required();
    compileCmd->add_flag("-q,--quiet", compile.quiet, "print nothing on success");

    qf::cli::DecompileOptions decompile;
    auto* decompileCmd = app.add_subcommand(
        "decompile",
        "Turn a content stream back into a show source (the embedded stream by default)");
    decompileCmd->add_option("STREAM", decompile.stream, "content stream file")
        ->check(CLI::ExistingFile);
    decompileCmd->add_option("-o,--output", decompile.output, "show source file to write")
        ->required();

    // Built once for play, render and bench, so their help names the same default file.
    const std::string kMusicHelp = std::string("the soundtrack (MP3; default: ") +
                                   qf::kDefaultMusicFile +
                                   " in the current folder, else the one that comes with quillfen)";
    qf::cli::PlayOptions play;
    auto* playCmd = app.add_subcommand(
        "play",
        "Play a show with its music (the embedded show by default). Without display options, "
        "the set-up dialog asks for them");
    playCmd->add_option("STREAM", play.stream, "content stream or show source (.yaml)")
        ->check(CLI::ExistingFile);
    qf::cli::addDisplayOptions(playCmd, play.display, true);
    playCmd->add_option("--music", play.music, kMusicHelp);
    playCmd->add_flag("--no-audio", play.noAudio, "play silently, timed by the system clock");
    playCmd->add_flag("--headless", play.headless,
                      "draw into an off-screen surface: nothing is shown (servers, tests)");
    playCmd->add_option("--from", play.from, "start playing at this time in seconds")
        ->capture_default_str()
        ->check(qf::cli::showTime());
    playCmd->add_option("--until", play.until, "end the show at this time in seconds")
        ->capture_default_str()
        ->check(qf::cli::showTime());
    playCmd->add_flag("--stats", play.stats,
                      "print frame-time statistics at the end: frames shown and dropped, "
                      "percentiles, the slowest moments");
    playCmd->add_flag("--watch", play.watch,
                      "reload the show when its file (or a PNG it names) changes on disk, at the "
                      "same moment of the music; a faulty save is reported and the last good "
                      "show plays on");

    qf::cli::RenderOptions render;
    auto* renderCmd = app.add_subcommand(
        "render",
        "Render a show headless at fixed time steps into a video with its soundtrack "
        "(.mp4, .mkv), a PNG sequence (frames/%05d.png) or one PNG (--frame)");
    renderCmd->add_option("STREAM", render.stream, "content stream or show source (.yaml)")
        ->check(CLI::ExistingFile);
    renderCmd->add_option("-o,--out", render.out, "output file or PNG pattern")->required();
    qf::cli::addDisplayOptions(renderCmd, render.display, false);
    renderCmd->add_option("--fps", render.fps, "frames per second")->capture_default_str();
    renderCmd->add_option("--from", render.from, "first frame's time in seconds")
        ->capture_default_str()
        ->check(qf::cli::showTime());
    // Captures no default, since the end depends on the show or the music; the help text says so
    // instead.
    renderCmd
        ->add_option("--to", render.to,
                     "end time in seconds (default: the end of the show or the music)")
        ->check(qf::cli::showTime());
    // Excluding by name looks the option up at once and throws if it is not declared yet, so
    // --from and --to must stay above. The exclusion works in both directions. The default of
    // --from does not count as given, so --frame alone is accepted.
    renderCmd->add_option("--frame", render.frame, "render one frame at this time into a PNG")
        ->check(qf::cli::showTime())
        ->excludes("--from")
        ->excludes("--to");
    // The pointer is kept for --at below. --from and --to stay allowed here because they bound the
    // evenly spaced moments.
    auto* sheetOption = renderCmd
                            ->add_option("--sheet", render.sheet,
                                         "COLSxROWS: a contact sheet of moments (evenly spaced "
                                         "from --from to --to, or --at) into one PNG, captioned")
                            ->excludes("--frame");
    // The need goes one way: --sheet works without --at, but --at alone is refused. As --sheet
    // excludes --frame, --at cannot be combined with --frame either.
    renderCmd->add_option("--at", render.at, "the sheet's moments, e.g. 5,12.5,30")
        ->needs(sheetOption);
    renderCmd->add_option("--music", render.music, kMusicHelp);
    renderCmd->add_flag("-q,--quiet", render.quiet, "no progress output");

    qf::cli::BenchOptions bench;
    auto* benchCmd = app.add_subcommand(
        "bench",
        "Measure how fast a show draws here: headless frames at fixed time steps, no encoding; "
        "frame-time percentiles, the slowest moments, GL work per frame and start-up time");
    benchCmd->add_option("STREAM", bench.stream, "content stream or show source (.yaml)")
        ->check(CLI::ExistingFile);
    qf::cli::addDisplayOptions(benchCmd, bench.display, false);
    benchCmd->add_option("--fps", bench.fps, "frames per second of show time")
        ->capture_default_str();
    benchCmd->add_option("--from", bench.from, "first frame's time in seconds")
        ->capture_default_str()
        ->check(qf::cli::showTime());
    benchCmd
        ->add_option("--to", bench.to,
                     "end time in seconds (default: the end of the show or the music)")
        ->check(qf::cli::showTime());
    benchCmd->add_option("--music", bench.music, kMusicHelp);
    benchCmd->add_flag("--no-audio", bench.noAudio, "no music: the audio target stays unfed");
    benchCmd->add_flag("--json", bench.json, "print one JSON object");
    benchCmd->add_flag("--draw-costs", bench.drawCosts,
                       "time every draw alone and list where the time goes (slows the frames)");
    benchCmd->add_flag("-q,--quiet", bench.quiet, "no progress output");

    // Has no options struct, as the path is the command's only setting; it stays empty when -o is
    // not given.
    std::string schemaOutput;
    auto* schemaCmd = app.add_subcommand(
        "schema",
        "Write a JSON Schema of the show source format, for YAML editors to complete "
        "class and field names and check values (standard output by default)");
    schemaCmd->add_option("-o,--output", schemaOutput, "schema file to write");

    qf::cli::ClassesOptions classes;
    auto* classesCmd = app.add_subcommand(
        "classes",
        "List the classes a show can use, or describe one: its inputs and its fields in record "
        "order with kind, unit, range, default and meaning");
    // The parser accepts any text here, so judging the name or type id is left to runClasses.
    classesCmd->add_option("NAME", classes.name, "class name (any case) or type id");
    auto* classesJson = classesCmd->add_flag("--json", classes.json, "print JSON");
    classesCmd
        ->add_flag("--markdown", classes.markdown,
                   "print Markdown (without NAME: the whole reference, as docs/classes.md)")
        ->excludes(classesJson);

    auto* completionCmd =
        app.add_subcommand("completion",
                           "Print a bash completion script: source it, or install it as "
                           "/usr/share/bash-completion/completions/quillfen");

    // On a parse error this macro returns from main with CLI11's own exit code, outside the try
    // below. --help and --version leave the same way, with status 0. Options and subcommands have
    // to be declared above it.
    CLI11_PARSE(app, argc, argv);
    // Handled before the budget and music steps, which it doesn't need. It gets the whole app, so
    // the script can follow the commands and options declared above.
    if (*completionCmd) {
        std::fputs(qf::cli::bashCompletion(app).c_str(), stdout);
        return 0;
    }

    try {
        if (!memoryBudget.empty()) {
            // A size that cannot be parsed throws into the catch below, so it ends with status 1
            // and not with a CLI11 code.
            const auto bytes = qf::parseByteCount(memoryBudget);
            if (!bytes) {
                throw std::runtime_error("--memory-budget " + memoryBudget +
                                         ": expected a size such as 512M or 4G");
            }
            // Changes the shared defaults in place, which has to happen before a command runs and
            // loads its show.
            qf::ResourceLimits::defaults().memoryBytes = *bytes;
        }
        // Without --music, kel_gigo.mp3 here, else the soundtrack that comes with the program.
        for (auto [command, music] : {std::pair{playCmd, &play.music},
                                      {renderCmd, &render.music},
                                      {benchCmd, &bench.music}})
            if (*command && command->count("--music") == 0) *music = qf::cli::defaultMusic();
        if (*schemaCmd) return qf::cli::runSchema(schemaOutput);
        if (*classesCmd) return qf::cli::runClasses(classes);
        if (*inspectCmd) return qf::cli::runInspect(inspect);
        if (*evalCmd) return qf::cli::runEval(eval);
        if (*compileCmd) return qf::cli::runCompile(compile);
        if (*decompileCmd) return qf::cli::runDecompile(decompile);
        if (*playCmd) return qf::cli::runPlay(play);
        if (*renderCmd) return qf::cli::runRender(render);
        if (*benchCmd) return qf::cli::runBench(bench);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillfen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
