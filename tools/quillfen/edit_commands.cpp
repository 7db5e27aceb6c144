// quillfen set / get: a show source's values changed in place, or printed. A set rewrites only
// the bytes of the values it changes and replaces the file whole, keeping its mode; a refused
// set leaves it as it was.

#include <cstdio>
#include <filesystem>

#include "atomic_file.h"
#include "commands.h"
#include "shell_completion.h"
#include "show_source.h"
#include "source_editor.h"
#include "usage.h"

namespace qf::cli {

namespace fs = std::filesystem;

namespace {

struct SetOptions {
    std::string source;
    std::vector<std::string> pairs;  // ADDRESS VALUE ADDRESS VALUE ..., as given
};

struct GetOptions {
    std::string source;
    std::string address;
};

authoring::SourceEditor openSource(const std::string& source) {
    const std::vector<uint8_t> bytes =
        files::readFile(source, files::kMaxSourceBytes, "show source");
    return authoring::SourceEditor(std::string(bytes.begin(), bytes.end()), source);
}

// An address that does not parse is a faulty command line, found before the source is read.
void checkAddress(const char* command, const std::string& address) {
    try {
        authoring::parseAddress(address);
    } catch (const authoring::AddressError& e) {
        throw UsageError(std::string(command) + ": " + e.what());
    }
}

int runSet(const SetOptions& options) {
    if (options.pairs.size() % 2 != 0)
        throw UsageError("set: '" + options.pairs.back() +
                         "' has no value after it: give ADDRESS VALUE pairs");
    std::vector<authoring::Assignment> assignments;
    for (size_t i = 0; i < options.pairs.size(); i += 2) {
        checkAddress("set", options.pairs[i]);
        assignments.push_back({options.pairs[i], options.pairs[i + 1]});
    }
    authoring::SourceEditor editor = openSource(options.source);
    const std::string text = editor.textAfter(editor.set(assignments));
    if (text == editor.text()) return 0;
    // Through a link to the file it names, which keeps its place and mode.
    const fs::path target = fs::weakly_canonical(fs::absolute(options.source));
    files::writeFileAtomically(target,
                               {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return 0;
}

int runGet(const GetOptions& options) {
    checkAddress("get", options.address);
    const authoring::SourceValue value = openSource(options.source).value(options.address);
    std::printf("%s%s\n", value.text.c_str(),
                value.byDefault ? "  # default: the source leaves it out" : "");
    return 0;
}

CLI::Option* addSourceArgument(CLI::App& command, std::string& source, const char* what) {
    return offerFiles(command.add_option("SOURCE", source, what), {".yaml", ".yml"})->required();
}

RunCommand addSet(CLI::App& command) {
    auto options = std::make_shared<SetOptions>();
    addSourceArgument(command, options->source, "show source file, changed in place");
    auto first = std::make_shared<std::string>();
    command
        .add_option("ADDRESS", *first,
                    "what to set, followed by its VALUE; more ADDRESS VALUE pairs may follow")
        ->required();
    // The values and the pairs after the first are taken as they come: CLI11 would split a value
    // such as [1, 2] into the items of a vector, and read -2 as an option.
    command.fallthrough(false);
    command.prefix_command();
    command.footer(
        "ADDRESS: NAME.FIELD, #ITEM.FIELD, loading.NAME.FIELD or timeline.NAME[CLIP].start, then "
        "[I] and .KEY into the value, as NAME.FIELD.keys[KEY].time. VALUE as the source writes "
        "it: 2, [1, 2, 3], \"#ff8000ff\", {link: NAME}, {keys: [[0, 0], [1, 2]]}. All pairs are "
        "applied or none.");
    return [options, first, &command] {
        options->pairs = {*first};
        for (std::string& word : command.remaining()) options->pairs.push_back(std::move(word));
        return runSet(*options);
    };
}

RunCommand addGet(CLI::App& command) {
    auto options = std::make_shared<GetOptions>();
    addSourceArgument(command, options->source, "show source file");
    command.add_option("ADDRESS", options->address, "NAME.FIELD, #ITEM.FIELD ... as set takes it")
        ->required();
    return [options] { return runGet(*options); };
}

const CommandEntry set{"set",
                       "Change values of a show source in place, writing only their own bytes "
                       "(checked as compile checks the source)",
                       addSet};
const CommandEntry get{
    "get", "Print a value of a show source as the source writes it (or its default)", addGet};

}  // namespace

}  // namespace qf::cli
