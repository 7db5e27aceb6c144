/*
 * Builds a bash completion script from the command line's own option tables. While options are
 * being defined, offerWords and offerFiles record what their values complete to in one shared map;
 * bashCompletion later walks the app and its subcommands and turns those records into case arms.
 * The script decodes the values at completion time, so the encoding written here and the case that
 * reads it must change together.
 */
#include "shell_completion.h"

#include <cstdio>
#include <map>

#include "commands.h"

namespace qf::cli {

namespace {

// What an option's value completes to: words, or file names when `files` (any name when there
// are no extensions).
struct Offer {
    // Holds the file extensions instead when files is set.
    std::vector<std::string> words;
    bool files = false;
};

// Built at first use, so callers do not depend on the order in which globals are initialised.
// Options are known by address, so an offer is found only through the same option object.
std::map<const CLI::Option*, Offer>& offers() {
    static std::map<const CLI::Option*, Offer> byOption;
    return byOption;
}

std::string joined(const std::vector<std::string>& words, const char* separator = " ") {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
    return text;
}

// The long and short spellings of an option ("--out", "-o").
std::vector<std::string> spellings(const CLI::Option& option) {
    std::vector<std::string> names;
    for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option.get_snames()) names.push_back("-" + name);
    return names;
}

// The named options of an app; with sharedOnly, the tool's own options that every command also
// takes (not --help or --version).
std::vector<const CLI::Option*> namedOptions(const CLI::App& app, bool sharedOnly = false) {
    std::vector<const CLI::Option*> options;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        // An app without a version option has a null pointer here, which matches no option.
        if (sharedOnly && (option == app.get_help_ptr() || option == app.get_version_ptr()))
            continue;
        options.push_back(option);
    }
    return options;
}

// The script's encoding of an offer: the words, ":files EXT..." or ":none".
std::string encoded(const CLI::Option& option) {
    const auto at = offers().find(&option);
    // Still a value, not an empty string: the script then offers nothing, where an empty one would
    // make it fall back to options or arguments.
    if (at == offers().end()) return ":none";
    if (!at->second.files) return joined(at->second.words);
    return at->second.words.empty() ? ":files" : ":files " + joined(at->second.words);
}

// `case $prev in` arms for the options that take a value.
std::string valueArms(const std::vector<const CLI::Option*>& options, const char* indent) {
    std::string arms;
    // A flag expects no value and gets no arm, so the word after it completes as usual. An option
    // spelled --out and -o gets the pattern --out|-o.
    for (const CLI::Option* option : options)
        if (option->get_expected_max() > 0)
            arms += std::string(indent) + joined(spellings(*option), "|") + ") values=\"" +
                    encoded(*option) + "\" ;;\n";
    return arms;
}

std::string commandArm(const CLI::App& command, const CLI::App& tool) {
    std::vector<std::string> words;
    for (const CLI::Option* option : namedOptions(command))
        for (const std::string& name : spellings(*option)) words.push_back(name);
    // Only the names of the shared options are added here; the arms for their values are written
    // once, by bashCompletion.
    for (const CLI::Option* option : namedOptions(tool, true))
        for (const std::string& name : spellings(*option)) words.push_back(name);
    std::string positional = ":none";
    // A command has one positional encoding: the last positional's offer stands, and without a
    // positional it stays :none.
    for (const CLI::Option* option : command.get_options())
        if (option->get_positional()) positional = encoded(*option);
    return "        " + command.get_name() + ")\n            words=\"" + joined(words) +
           "\" positional=\"" + positional + "\"\n            case $prev in\n" +
           valueArms(namedOptions(command), "                ") + "            esac ;;\n";
}

}  // namespace

CLI::Option* offerWords(CLI::Option* option, std::vector<std::string> words) {
    // A second offer for the same option replaces the first.
    offers()[option] = {std::move(words), false};
    return option;
}

CLI::Option* offerFiles(CLI::Option* option, std::vector<std::string> extensions) {
    offers()[option] = {std::move(extensions), true};
    return option;
}

std::string bashCompletion(const CLI::App& app) {
    // The filter that accepts everything is needed: without one, CLI11 returns just the
    // subcommands that were parsed.
    const std::vector<const CLI::App*> commands =
        app.get_subcommands([](const CLI::App*) { return true; });
    std::vector<std::string> names, toolWords;
    for (const CLI::App* command : commands) names.push_back(command->get_name());
    toolWords = names;
    for (const CLI::Option* option : namedOptions(app))
        for (const std::string& name : spellings(*option)) toolWords.push_back(name);

    // The loop stops short of the word under the cursor, so a half-typed command is not taken as
    // chosen. For `quillfen render --out fr`, command becomes render and prev is --out, whose arm
    // sets values.
    std::string script =
        "# bash completion for quillfen, made by `quillfen completion`\n"
        "_quillfen() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            " +
        joined(names, "|") +
        ") command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    local words positional values=\n"
        "    case $command in\n"
        "        '') words=\"" +
        joined(toolWords) + "\" positional=\"" + joined(names) + "\" ;;\n";
    for (const CLI::App* command : commands) script += commandArm(*command, app);
    // The shared options' arms form a second case, which applies whichever command was found. In
    // the last case the exact ':files' must come before :files*, which would match it too. An
    // empty COMPREPLY makes bash fall back to file names because of `-o default`, so :none
    // switches that off first.
    script +=
        "    esac\n"
        "    case $prev in\n" +
        valueArms(namedOptions(app, true), "        ") +
        "    esac\n"
        "    # An option's value, then the options, then an argument.\n"
        "    if [[ -z $values ]]; then\n"
        "        [[ $cur == -* ]] && values=$words || values=$positional\n"
        "    fi\n"
        "    case $values in\n"
        "        :none) compopt +o default 2>/dev/null; COMPREPLY=() ;;\n"
        "        ':files') COMPREPLY=() ;;  # bash's own file names\n"
        "        :files*)\n"
        "            compopt -o filenames 2>/dev/null\n"
        "            local ext\n"
        "            COMPREPLY=($(compgen -d -- \"$cur\"))\n"
        "            for ext in ${values#:files }; do\n"
        "                COMPREPLY+=($(compgen -f -X \"!*$ext\" -- \"$cur\"))\n"
        "            done ;;\n"
        "        *) COMPREPLY=($(compgen -W \"$values\" -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "complete -o default -F _quillfen quillfen\n";
    return script;
}

namespace {

RunCommand addCompletion(CLI::App& command) {
    // The script is made when the command runs, not while it is being defined, so commands added
    // after this one are in it. The reference requires the app to be alive then.
    return [&command] {
        std::fputs(bashCompletion(*command.get_parent()).c_str(), stdout);
        return 0;
    };
}

const CommandEntry registered{"completion",
                              "Print a bash completion script: source it, or install it as "
                              "/usr/share/bash-completion/completions/quillfen",
                              addCompletion};

}  // namespace

}  // namespace qf::cli
