#pragma once

// The tool's commands. Each command's file describes it once, at namespace scope:
//
//   RunCommand addInspect(CLI::App& command);  // declares the options, returns what runs it
//   const CommandEntry registered{"inspect", "Summarise a stream ...", addInspect};
//
// and main adds every registered command, so a new command needs nothing outside its own file.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace qf::cli {

// What runs a command once its options are read: returns the exit code, throws on failure.
using RunCommand = std::function<int()>;
// Declares a command's options on its CLI11 app (options are filled in as the command line is
// read, so they live in what the returned function holds).
using AddCommand = RunCommand (*)(CLI::App& command);

struct CommandEntry {
    CommandEntry(const char* name, const char* description, AddCommand add);
    const char* name;
    const char* description;
    AddCommand add;
};

// Every registered command, by name.
const std::vector<const CommandEntry*>& commandEntries();

// A message from the libraries (a start-up failure, a note, a shader's build log) for the
// person running the tool, on stderr and marked as quillfen's.
void printMessage(const std::string& message);

}  // namespace qf::cli
