#include "shell_completion.h"

#include <cstdio>
#include <vector>

#include "commands.h"
#include "core/operator_schema.h"

namespace qf::cli {

namespace {

// The long and short spellings of an app's named options ("--help", "-o", "--out" ...); with
// sharedOnly, the tool's own options that every command also takes (not --help or --version).
std::string optionWords(const CLI::App& app, bool sharedOnly = false) {
    std::string words;
    for (const CLI::Option* option : app.get_options()) {
        if (sharedOnly && (option == app.get_help_ptr() || option == app.get_version_ptr()))
            continue;
        for (const std::string& name : option->get_lnames()) words += " --" + name;
        for (const std::string& name : option->get_snames()) words += " -" + name;
    }
    return words;
}

}  // namespace

std::string bashCompletion(const CLI::App& app) {
    const std::vector<const CLI::App*> commands =
        app.get_subcommands([](const CLI::App*) { return true; });
    std::string names;
    for (const CLI::App* command : commands)
        names += (names.empty() ? "" : "|") + command->get_name();

    std::string script =
        "# bash completion for quillfen, made by `quillfen completion`\n"
        "_quillfen() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} command= i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            " +
        names +
        ") command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    local words names=\n"
        "    case $command in\n";
    std::string commandNames;
    for (const CLI::App* command : commands) commandNames += " " + command->get_name();
    script += "        '') words=\"" + commandNames.substr(1) + optionWords(app) + "\" ;;\n";
    // `classes` takes a class name; every other command's words are files, left to bash.
    std::string classNames;
    for (const ClassSchema& cls : allClasses()) classNames += std::string(" ") + cls.name;
    for (const CLI::App* command : commands) {
        script += "        " + command->get_name() + ") words=\"" +
                  optionWords(*command).substr(1) + optionWords(app, true) + "\"";
        if (command->get_name() == "classes") script += " names=\"" + classNames.substr(1) + "\"";
        script += " ;;\n";
    }
    script +=
        "    esac\n"
        "    # After the command, only options and class names are ours to complete; bash\n"
        "    # completes file names.\n"
        "    if [[ -z $command || $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "    elif [[ -n $names ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$names\" -- \"$cur\"))\n"
        "    fi\n"
        "}\n"
        "complete -o default -F _quillfen quillfen\n";
    return script;
}

namespace {

RunCommand addCompletion(CLI::App& command) {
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
