#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace qf::cli {

// A bash completion script for the tool, made from its own commands and options, so it never
// falls behind them: command names after `quillfen`, each command's options after a dash, and
// after an option (or in place of an argument) what was declared for its value below; an
// option that takes a value with nothing declared is offered nothing.
std::string bashCompletion(const CLI::App& app);

// What bash offers for the value of an option or a positional argument, declared beside it:
// these words, or file names (with one of the extensions, or any). Returns the option.
CLI::Option* offerWords(CLI::Option* option, std::vector<std::string> words);
CLI::Option* offerFiles(CLI::Option* option, std::vector<std::string> extensions = {});

}  // namespace qf::cli
