/*
 * Supplies the CLI11 validators that judge option values during parsing, and a check that keeps an
 * output from replacing an input. A validator returns an empty string to accept and a message to
 * refuse; none of them changes the text, so the value is converted separately afterwards. The
 * numeric ones share parseNumber and add their own range. The output check touches the file system
 * and throws CommandError instead.
 */
#include "option_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "atomic_file.h"
#include "core/graph.h"
#include "core/graph_loader.h"
#include "core/resource_meter.h"
#include "osc_remote.h"
#include "platform/setup_choices.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

bool parseNumber(const std::string& text, double& value) {
    // strtod reads nothing from an empty string and leaves end at the terminator, which would
    // otherwise pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // be mistaken for its own.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // An underflow (1e-320) is a number all the same: a tiny one, which the range then judges.
    return (errno == 0 || (errno == ERANGE && std::abs(value) < 1)) && *end == '\0';
}

}  // namespace

CLI::Validator showTime() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // "inf" and "nan" get through parseNumber, since strtod accepts them, and are turned
            // away by isfinite here.
            double t = 0;
            if (parseNumber(text, t) && std::isfinite(t) && t >= 0 && t <= kMaxShowSeconds)
                return {};
            return "give a time from 0 to the show's length (in seconds), not '" + text + "'";
        },
        "SECONDS");
}

CLI::Validator oscEndpoint() {
    return CLI::Validator(
        [](std::string& text) {
            // Parsed only to see whether it throws; the result is dropped and the text is kept as
            // typed.
            try {
                remote::parseEndpoint(text);
                return std::string();
            } catch (const remote::RemoteError& e) {
                return std::string(e.what());
            }
        },
        "");
}

CLI::Validator itemNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Held as a double so that a number too big for an integer type still compares
            // properly with the limit; 2.5 fails the comparison with its floor.
            double n = 0;
            if (parseNumber(text, n) && n >= 1 && n <= GraphLoader::kMaxNodes && n == std::floor(n))
                return {};
            return "give an item number from 1 (the first node) to " +
                   std::to_string(GraphLoader::kMaxNodes) + ", not '" + text + "'";
        },
        "ITEM");
}

CLI::Validator frameRate() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double n = 0;
            if (parseNumber(text, n) && n >= 1 && n <= 1000 && n == std::floor(n)) return {};
            return "give a whole number of frames per second from 1 to 1000, not '" + text + "'";
        },
        "FPS");
}

CLI::Validator byteCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (parseByteCount(text)) return {};
            return "give a size such as 512M or 4G, not '" + text + "'";
        },
        "SIZE");
}

// The parser is moved into the validator's lambda, so it lives on after this call, until parsing
// uses it. Whatever the lambda captured by reference must last as long.
CLI::Validator displayChoice(std::function<void(std::string_view value)> parse) {
    return CLI::Validator(
        [parse = std::move(parse)](std::string& text) -> std::string {
            try {
                parse(text);
                return {};
            } catch (const OptionValueError& e) {
                // Its message starts with the option's name, which CLI11 puts before it too.
                const std::string message = e.what();
                // Only a prefix is cut: with the option "--size", "--size: too big" becomes "too
                // big", while a message that starts otherwise is passed on whole.
                const std::string name = e.option() + ": ";
                return message.rfind(name, 0) == 0 ? message.substr(name.size()) : message;
            }
        },
        "");
}

void refuseOutputOverInput(const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs,
                           const std::string& option) {
    if (isStandardStream(output)) return;
    // Comes before the comparison and applies even when there are no inputs.
    if (const std::string refusal = files::outputRefusal(output); !refusal.empty())
        throw CommandError(option + " " + output.string() + ": " + refusal);
    for (const auto& input : inputs) {
        // Standard input has no path to compare, so it is skipped.
        if (!isStandardStream(input) && files::sameFile(output, input))
            throw CommandError(option + " " + output.string() + " is the input " + input.string() +
                               "; writing it would destroy the input, so choose another output");
    }
}

}  // namespace qf::cli
