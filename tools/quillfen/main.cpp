// quillfen: the command-line tool for content streams. The commands are in their own files
// (commands.h); this file reads the command line and runs the command it names.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>

#include "commands.h"
#include "core/resource_meter.h"
#include "cpu_families.h"
#include "interrupts.h"
#include "option_checks.h"
#include "render/shader_program.h"
#include "shell_completion.h"
#include "usage.h"

namespace qf::cli {

// Builds the command line from a list of command entries and hands control to the one the user
// names. Each CommandEntry puts itself into a shared sorted list as it is constructed, before main
// runs. main turns every entry into a CLI11 subcommand and keeps the function its add callback
// returns; only after parsing succeeds is the chosen function called, and its result becomes the
// exit code.
void printMessage(const std::string& message) {
    std::fprintf(stderr, "quillfen: %s\n", message.c_str());
}

namespace {

// Filled as the command files' entries are made, before main.
std::vector<const CommandEntry*>& registry() {
    // Being local to the function, the list is constructed on first use, so an entry in another
    // file can register whatever order the files' globals are initialised in.
    static std::vector<const CommandEntry*> entries;
    return entries;
}

}  // namespace

CommandEntry::CommandEntry(const char* name, const char* description, AddCommand add)
    : name(name), description(description), add(add) {
    auto byName = [](const CommandEntry* a, const CommandEntry* b) {
        // The string_view makes this a comparison of the text; two plain pointers would be
        // compared by address.
        return std::string_view(a->name) < b->name;
    };
    auto& entries = registry();
    // Inserting in name order keeps the listing independent of initialisation order. The list
    // holds the entry's address, so an entry must live in one place for the whole run.
    entries.insert(std::upper_bound(entries.begin(), entries.end(), this, byName), this);
}

const std::vector<const CommandEntry*>& commandEntries() {
    return registry();
}

}  // namespace qf::cli

int main(int argc, char** argv) {
    using namespace qf::cli;
    startInterruptHandling();
    qf::registerCpuFamilies();
    qf::ShaderProgram::setFailureReporter(printMessage);
    CLI::App app{"Quillfen: play, render, inspect and author procedural demo shows.", "quillfen"};
    app.set_version_flag("--version", std::string("quillfen ") + QF_VERSION);
    // Zero is allowed so that a line without a command still parses and gets its own report below.
    app.require_subcommand(0, 1);
    // Before or after the command: every command that loads a show takes it.
    app.fallthrough();
    std::string memoryBudget;
    offerWords(app.add_option("--memory-budget", memoryBudget,
                              "most memory a show's results may hold at once, e.g. 512M or 4G "
                              "(default 2G)"),
               {"512M", "1G", "2G", "4G", "8G"})
        ->check(byteCount());
    std::map<const CLI::App*, RunCommand> runs;
    for (const CommandEntry* entry : commandEntries()) {
        CLI::App* command = app.add_subcommand(entry->name, entry->description);
        // The add callback only declares options; what it returns reads their values later, once
        // parsing has filled them in.
        runs[command] = entry->add(*command);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws ParseError subclasses for --help and --version, so this path is not
        // only for mistakes.
        return reportParseError(app, e);
    }
    if (app.get_subcommands().empty()) return reportMissingCommand(app);
    try {
        // Empty means the option was not given and the default limit stays. Otherwise the
        // byteCount check has already parsed this same text, which is what permits the
        // dereference.
        if (!memoryBudget.empty())
            qf::ResourceLimits::defaults().memoryBytes = *qf::parseByteCount(memoryBudget);
        return runs.at(app.get_subcommands().front())();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "quillfen: error: %s\n", e.what());
        return kUsageExit;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillfen: error: %s\n", e.what());
        return kFailureExit;
    }
}
