#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace qf::cli {

// A bash completion script for the tool, made from its own commands and options, so it never
// falls behind them: subcommand names after `quillfen`, each command's options after a dash,
// file names elsewhere.
std::string bashCompletion(const CLI::App& app);

}  // namespace qf::cli
