// quillfen compile / decompile: show sources to streams and back. Outputs are written whole or
// not at all, so a failed run leaves the previous file untouched, and never over an input.

#include <cstdio>
#include <filesystem>

#include "atomic_file.h"
#include "commands.h"
#include "core/stream_reader.h"
#include "option_checks.h"
#include "option_groups.h"
#include "shell_completion.h"
#include "show_schema.h"
#include "show_source.h"
#include "show_warnings.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

struct CompileOptions {
    std::string source;  // show source (YAML)
    std::string output;  // stream file
    bool quiet = false;
    bool strict = false;  // a warning fails the compile, and the stream is not written
};

struct DecompileOptions {
    std::string stream;  // empty: the embedded stream
    std::string output;  // show source; PNGs of raw bitmaps go beside it
};

int runCompile(const CompileOptions& options) {
    std::vector<fs::path> pngs;
    std::vector<uint8_t> bytes;
    authoring::SourceMap map;
    if (isStandardStream(options.source)) {
        const std::vector<uint8_t> text = readStandardInput(files::kMaxSourceBytes, "show source");
        // PNGs it names are found from the current folder.
        bytes = authoring::compileShow({text.begin(), text.end()}, kStandardInput, &pngs, &map);
    } else {
        refuseOutputOverInput(options.output, {options.source}, "-o");
        bytes = authoring::compileShowFile(options.source, &pngs, &map);
    }
    refuseOutputOverInput(options.output, pngs, "-o");
    // The checker reads no music: clips after its end are for `check --music`.
    const std::vector<authoring::ShowWarning> warnings = authoring::checkShow(bytes, {}, &map);
    printWarnings(warnings, stderr);
    if (options.strict && !warnings.empty()) return strictExit(warnings);
    writeOutput(options.output, bytes);
    if (!options.quiet)
        std::fprintf(stderr, "%s: %zu bytes\n", outputName(options.output).c_str(), bytes.size());
    return 0;
}

int runDecompile(const DecompileOptions& options) {
    const fs::path output = options.output;
    if (!options.stream.empty()) refuseOutputOverInput(output, {options.stream}, "-o");
    const StreamSource source = openStream(options.stream);
    refuseOutputOverInput(output, source.files, "-o");
    authoring::DecompiledShow show;
    try {
        show = authoring::decompileStream(source.bytes, output.stem().string());
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
    if (isStandardStream(output) && !show.pngs.empty())
        throw CommandError(
            "-o -: " + source.label + " has " +
            (show.pngs.size() == 1
                 ? std::string("a raw bitmap, which goes to a PNG file")
                 : std::to_string(show.pngs.size()) + " raw bitmaps, which go to PNG files") +
            " beside the source; give -o a file name");
    for (const auto& png : show.pngs)
        refuseOutputOverInput(output.parent_path() / png.name, source.files, "-o (its PNG)");
    // Side files first, the source last: a source never names a PNG that is not there.
    for (const auto& png : show.pngs) {
        files::writeFileAtomically(output.parent_path() / png.name, png.bytes);
    }
    writeOutput(output, {reinterpret_cast<const uint8_t*>(show.source.data()), show.source.size()});
    return 0;
}

// The show source format's JSON Schema, into output (standard output when empty or "-").
int runSchema(const std::string& output) {
    const std::string schema = showJsonSchema();
    writeOutput(output.empty() ? "-" : output,
                {reinterpret_cast<const uint8_t*>(schema.data()), schema.size()});
    return 0;
}

RunCommand addCompile(CLI::App& command) {
    auto options = std::make_shared<CompileOptions>();
    offerFiles(
        command.add_option("SOURCE", options->source, "show source file (- for standard input)"),
        {".yaml", ".yml"})
        ->required();
    offerFiles(command.add_option("-o,--output", options->output,
                                  "stream file to write (- for standard output)"))
        ->required();
    command.add_flag("-q,--quiet", options->quiet, "print nothing on success but warnings");
    command.add_flag("--strict", options->strict,
                     "fail (exit code 1, nothing written) when there is a warning");
    return [options] { return runCompile(*options); };
}

RunCommand addDecompile(CLI::App& command) {
    auto options = std::make_shared<DecompileOptions>();
    addStreamArgument(command, options->stream);
    offerFiles(command.add_option("-o,--output", options->output,
                                  "show source file to write (- for standard output)"),
               {".yaml", ".yml"})
        ->required();
    return [options] { return runDecompile(*options); };
}

RunCommand addSchema(CLI::App& command) {
    auto output = std::make_shared<std::string>();
    offerFiles(command.add_option("-o,--output", *output,
                                  "schema file to write (default: standard output)"),
               {".json"});
    return [output] { return runSchema(*output); };
}

const CommandEntry compile{"compile", "Compile a show source (YAML) to a content stream",
                           addCompile};
const CommandEntry decompile{
    "decompile", "Turn a content stream back into a show source (the embedded stream by default)",
    addDecompile};
const CommandEntry schema{"schema",
                          "Write a JSON Schema of the show source format, for YAML editors to "
                          "complete class and field names and check values (standard output by "
                          "default)",
                          addSchema};

}  // namespace

}  // namespace qf::cli
