/*
 * Answers command lines that CLI11 could not read: one error line on stderr, the usage after it
 * when no command was recognised, and the exit code for main to return. Command and option names
 * are read from the CLI::App itself, so the suggestions and the usage text follow whatever has
 * been registered there.
 */
#include "usage.h"

#include <algorithm>
#include <cstdio>

#include "near_names.h"

namespace qf::cli {

namespace {

void printError(const std::string& message) {
    std::fprintf(stderr, "quillfen: error: %s\n", message.c_str());
}

// An unknown command or option: what was meant, if it is near one; empty for other words.
std::string unknownWord(const CLI::App& tool, const std::string& word) {
    // Without a filter CLI11 returns only the subcommands it met while parsing, so an empty list
    // means no command was recognised.
    const std::vector<CLI::App*> chosen = tool.get_subcommands();
    if (word.rfind('-', 0) != 0)
        return chosen.empty()
                   ? "'" + word + "' is no quillfen command" + didYouMean(word, commandNames(tool))
                   : std::string();
    // The tool's own options are candidates beside the command's, so a misspelt global option
    // after the command still finds its match.
    std::vector<std::string> options = optionNames(tool);
    if (!chosen.empty()) {
        const std::vector<std::string> own = optionNames(*chosen.front());
        options.insert(options.end(), own.begin(), own.end());
    }
    // Cuts a value off the option: "--fsp=30" is looked up as "--fsp". Without '=' find gives npos
    // and substr keeps the whole word.
    const std::string name = word.substr(0, word.find('='));
    return (chosen.empty() ? std::string() : chosen.front()->get_name() + ": ") +
           "unknown option " + name + didYouMean(name, options);
}

}  // namespace

std::vector<std::string> commandNames(const CLI::App& tool) {
    std::vector<std::string> names;
    // The filter that accepts everything makes CLI11 list all registered subcommands instead of
    // the parsed ones.
    for (const CLI::App* command : tool.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return names;
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::string usageLines(const CLI::App& tool) {
    std::string commands;
    for (const std::string& name : commandNames(tool)) commands += " " + name;
    return "Usage: quillfen [--memory-budget SIZE] COMMAND [OPTIONS] [ARGUMENTS]\n"
           "Commands:" +
           commands +
           "\n"
           "Run 'quillfen help' for what each one does, 'quillfen help COMMAND' for its "
           "options.\n";
}

int reportParseError(const CLI::App& tool, const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
        return tool.exit(error);  // help or the version, on stdout
    // An unknown command, else an unknown option, comes first: the words after it were read
    // without it, so what CLI11 stopped at may follow from it (`render --fsp 30` takes 30 for
    // the STREAM).
    const std::vector<std::string> extras = tool.remaining(true);
    // Finds the first leftover word that starts with '-' (true) or does not (false).
    auto first = [&](bool option) {
        return std::find_if(extras.begin(), extras.end(), [option](const std::string& word) {
            return (word.rfind('-', 0) == 0) == option;
        });
    };
    // Once a command was chosen, a plain leftover word is an argument too many, not an unknown
    // command, so only options are searched and otherwise CLI11's own message stands.
    auto unknownAt = tool.get_subcommands().empty() ? first(false) : extras.end();
    if (unknownAt == extras.end()) unknownAt = first(true);
    const std::string unknown = unknownAt == extras.end() ? "" : unknownWord(tool, *unknownAt);
    printError(unknown.empty() ? error.what() : unknown);
    if (tool.get_subcommands().empty()) std::fputs(usageLines(tool).c_str(), stderr);
    return kUsageExit;
}

int reportMissingCommand(const CLI::App& tool) {
    printError("a command is required");
    std::fputs(usageLines(tool).c_str(), stderr);
    return kUsageExit;
}

}  // namespace qf::cli
