#include "option_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "atomic_file.h"
#include "core/graph_loader.h"
#include "playback/frame_loop.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

// "161.4", as the messages name the show's length.
const std::string kShowLength = [] {
    std::ostringstream text;
    text << kDemoEndSeconds;
    return text.str();
}();

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // An underflow (1e-320) is a number all the same: a tiny one, which the range then judges.
    return (errno == 0 || (errno == ERANGE && std::abs(value) < 1)) && *end == '\0';
}

}  // namespace

CLI::Validator showTime() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double t = 0;
            if (parseNumber(text, t) && std::isfinite(t) && t >= 0 && t <= kDemoEndSeconds)
                return {};
            return "give a time from 0 to " + kShowLength + " seconds (the show's length), not '" +
                   text + "'";
        },
        "SECONDS");
}

CLI::Validator itemNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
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

void refuseOutputOverInput(const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs,
                           const std::string& option) {
    if (const std::string refusal = files::outputRefusal(output); !refusal.empty())
        throw CommandError(option + " " + output.string() + ": " + refusal);
    for (const auto& input : inputs) {
        if (files::sameFile(output, input))
            throw CommandError(option + " " + output.string() + " is the input " + input.string() +
                               "; writing it would destroy the input, so choose another output");
    }
}

}  // namespace qf::cli
