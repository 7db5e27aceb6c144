#pragma once

// How the tool answers a command line that cannot work: one line naming the fault (with what a
// misspelt command or option was likely meant to be) and, when the command itself is missing or
// unknown, how to call the tool. Such a run ends with kUsageExit; a failure while doing the work
// with kFailureExit.

#include <CLI/CLI.hpp>
#include <string>

#include "stream_source.h"

namespace qf::cli {

inline constexpr int kFailureExit = 1;  // a file, stream, music, driver or encoder failed
inline constexpr int kUsageExit = 2;    // the command line cannot work

// A command line that cannot work, found by a command once it was read: options that do not fit
// together, a value only the command can judge.
struct UsageError : CommandError {
    using CommandError::CommandError;
};

// What to do after CLI11 refused the command line, or was asked for help or the version (then
// printed on stdout, exit code 0): prints and returns the exit code.
int reportParseError(const CLI::App& tool, const CLI::ParseError& error);
// A command line without a command: says so, with the usage; returns kUsageExit.
int reportMissingCommand(const CLI::App& tool);
// "Usage: quillfen ..." and the commands, on lines of their own.
std::string usageLines(const CLI::App& tool);
// The names of the tool's commands, and of a command's options (--fps, -o ...).
std::vector<std::string> commandNames(const CLI::App& tool);
std::vector<std::string> optionNames(const CLI::App& command);

}  // namespace qf::cli
