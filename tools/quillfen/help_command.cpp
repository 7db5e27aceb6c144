// quillfen help [COMMAND]: the tool's help, or one command's.

#include <cstdio>

#include "commands.h"
#include "near_names.h"
#include "shell_completion.h"
#include "usage.h"

namespace qf::cli {

namespace {

// Builds the help subcommand. The callback it returns finds the tool through the command's parent,
// then prints the tool's own help or the named command's to stdout, and throws UsageError with a
// near-name suggestion when no command matches.
RunCommand addHelp(CLI::App& command) {
    // Shared with the callback: parsing writes the name into this string after addHelp has
    // returned, so a local would be gone.
    auto name = std::make_shared<std::string>();
    std::vector<std::string> names;
    for (const CommandEntry* entry : commandEntries()) names.emplace_back(entry->name);
    offerWords(command.add_option("COMMAND", *name, "the command to describe"), std::move(names));
    return [&command, name] {
        const CLI::App& tool = *command.get_parent();
        if (name->empty()) {
            // Not tool.help(), which describes the command chosen: this one.
            std::fputs(tool.get_formatter()
                           ->make_help(&tool, tool.get_name(), CLI::AppFormatMode::Normal)
                           .c_str(),
                       stdout);
            return 0;
        }
        // The always-true filter asks for every registered subcommand; without a filter CLI11
        // returns only those parsed in this run.
        for (const CLI::App* other : tool.get_subcommands([](const CLI::App*) { return true; }))
            if (other->get_name() == *name) {
                std::fputs(other->help(tool.get_name()).c_str(), stdout);
                return 0;
            }
        throw UsageError("help: '" + *name + "' is no quillfen command" +
                         didYouMean(*name, commandNames(tool)));
    };
}

const CommandEntry registered{"help", "Print this help, or with COMMAND that command's options",
                              addHelp};

}  // namespace

}  // namespace qf::cli
