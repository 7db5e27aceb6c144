#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "show_source.h"

namespace qf::cli {

// A stream to work on: a file's bytes, or the embedded stream when no path is given.
struct StreamSource {
    std::string label;  // the path, "embedded stream" or "standard input"
    std::vector<uint8_t> fileBytes;
    std::span<const uint8_t> bytes;
    std::vector<std::filesystem::path> files;  // the files read: the stream or source, its PNGs
    // Where a show source wrote the stream's bytes; none for a stream.
    std::optional<authoring::SourceMap> sourceMap;
};

// Reads the file (or takes the embedded stream for an empty path, standard input for "-"); a show
// source (.yaml, .yml, or text on standard input) is compiled first. Only regular files are read: a
// stream up to files::kMaxStreamBytes, refused at once when its length field disagrees with the
// file's size. Throws an error naming the path when the file cannot be read, and the compiler's
// SourceError (file:line:column) when a source has a fault.
StreamSource openStream(const std::string& path);
bool isShowSource(const std::string& path);

// A user-facing failure: printed as "quillfen: error: ..." with exit code 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qf::cli
