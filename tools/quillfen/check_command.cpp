// quillfen check: the likely mistakes in a show that loads (authoring/show_check.h), named with
// the source's file:line:column, or a stream's byte offsets.

#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "option_groups.h"
#include "show_warnings.h"
#include "stream_source.h"
#include "usage.h"

namespace qf::cli {

namespace {

struct CheckCommandOptions {
    std::string stream;  // empty: the embedded stream
    std::string music;
    bool musicGiven = false;  // --music named it: then it must be there
    bool strict = false;
    bool json = false;
};

int runCheck(const CheckCommandOptions& options) {
    const StreamSource source = openStream(options.stream);
    std::optional<double> music;
    std::error_code error;
    // Without --music the path may name a file that was never there. The check then runs with
    // music left empty, and passing an error_code keeps this probe from throwing. A path given
    // with --music skips the probe, so a missing file is not quietly ignored.
    if (options.musicGiven || std::filesystem::is_regular_file(options.music, error))
        music = musicSeconds(options.music);
    const std::vector<authoring::ShowWarning> warnings = checkOpenedShow(source, music);
    // The warnings are this command's result, so both forms go to standard output, while compile
    // sends its own to standard error.
    if (options.json)
        std::printf("%s\n", warningsJson(warnings).c_str());
    else
        printWarnings(warnings, stdout);
    // Without --strict the exit code is 0 even after warnings were printed.
    return options.strict ? strictExit(warnings) : 0;
}

RunCommand addCheck(CLI::App& command) {
    auto options = std::make_shared<CheckCommandOptions>();
    addStreamArgument(command, options->stream);
    addMusicOption(command, options->music);
    command.add_flag("--strict", options->strict, "fail (exit code 1) when there is a warning");
    command.add_flag("--json", options->json, "print the warnings as a JSON array");
    // get_option throws for an unknown name, so addMusicOption has to run first.
    CLI::Option* music = command.get_option("--music");
    return [options, music] {
        // The count is read inside the lambda because it is still 0 while the options are being
        // declared.
        options->musicGiven = music->count() > 0;
        return runCheck(*options);
    };
}

const CommandEntry check{"check",
                         "Name the likely mistakes in a show source or stream: clips that draw "
                         "nothing, values out of range, unread inputs, unreached nodes, things "
                         "that cannot be seen",
                         addCheck};

}  // namespace

}  // namespace qf::cli
