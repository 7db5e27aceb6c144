#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf::cli {

// A stream to work on: a file's bytes, or the embedded stream when no path is given.
struct StreamSource {
    std::string label;  // the path, or "embedded stream"
    std::vector<uint8_t> fileBytes;
    std::span<const uint8_t> bytes;
};

// Reads the file (or takes the embedded stream for an empty path); a show source (.yaml, .yml)
// is compiled first. Throws CommandError when the file cannot be read, and the compiler's
// SourceError (file:line:column) when a source has a fault.
StreamSource openStream(const std::string& path);
bool isShowSource(const std::string& path);

// A user-facing failure: printed as "quillfen: error: ..." with exit code 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qf::cli
