#pragma once

// Checks of command-line values made while the command line is parsed, before any work, and of
// outputs against inputs.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::cli {

// A finite time in seconds from 0 to the longest show ("nan", "inf" and 1e309 are refused); the
// show's own end is checked once it is read (refusePastTheEnd, option_groups.h).
CLI::Validator showTime();
// An item number: 1 (the first node) to the most nodes a stream may have.
CLI::Validator itemNumber();
// Frames per second of a render: a whole number from 1 to 1000.
CLI::Validator frameRate();
// A number of bytes such as 512M or 4G (core/resource_meter.h reads it).
CLI::Validator byteCount();
// Where a remote control listens: [HOST:]PORT (tools/remote/osc_remote.h reads it).
CLI::Validator oscEndpoint();
// A value one of the set-up dialog's parsers (platform/setup_choices.h) accepts.
CLI::Validator displayChoice(std::function<void(std::string_view value)> parse);

// Refuses (CommandError) an output that is the same file as one of the inputs, compared by
// device and inode so that links and other spellings of the path count, and one that is a
// folder, device or pipe (writing would replace it). option names the output in the message.
// Standard output ("-") is none of them.
void refuseOutputOverInput(const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs,
                           const std::string& option);

}  // namespace qf::cli
