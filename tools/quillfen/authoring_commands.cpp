// quillfen compile / decompile: show sources to streams and back. Outputs are written whole or
// not at all, so a failed run leaves the previous file untouched, and never over an input.

#include <cstdio>
#include <filesystem>

#include "atomic_file.h"
#include "commands.h"
#include "core/stream_reader.h"
#include "option_checks.h"
#include "show_schema.h"
#include "show_source.h"
#include "stream_source.h"

namespace qf::cli {

namespace fs = std::filesystem;

int runCompile(const CompileOptions& options) {
    refuseOutputOverInput(options.output, {options.source}, "-o");
    std::vector<fs::path> pngs;
    const std::vector<uint8_t> bytes = authoring::compileShowFile(options.source, &pngs);
    refuseOutputOverInput(options.output, pngs, "-o");
    files::writeFileAtomically(options.output, bytes);
    if (!options.quiet) {
        std::fprintf(stderr, "%s: %zu bytes\n", options.output.c_str(), bytes.size());
    }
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
    for (const auto& png : show.pngs)
        refuseOutputOverInput(output.parent_path() / png.name, source.files, "-o (its PNG)");
    // Side files first, the source last: a source never names a PNG that is not there.
    for (const auto& png : show.pngs) {
        files::writeFileAtomically(output.parent_path() / png.name, png.bytes);
    }
    files::writeFileAtomically(
        output, {reinterpret_cast<const uint8_t*>(show.source.data()), show.source.size()});
    return 0;
}

int runSchema(const std::string& output) {
    const std::string schema = showJsonSchema();
    if (output.empty()) {
        std::fputs(schema.c_str(), stdout);
        return 0;
    }
    files::writeFileAtomically(output, std::vector<uint8_t>(schema.begin(), schema.end()));
    return 0;
}

}  // namespace qf::cli
