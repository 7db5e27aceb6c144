#pragma once

// "-" in place of a file the tool reads or writes: standard input for a stream or a show source,
// standard output for a file written whole (a stream, a source, a schema, a PNG, an OBJ).
// Outputs under a real name are still written whole or not at all (atomic_file.h).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "png_codec.h"

namespace qf::cli {

inline bool isStandardStream(const std::filesystem::path& path) {
    return path == "-";
}

// How messages name "-": "standard input" or "standard output".
inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

// How messages name an output: its path, or standard output for "-".
inline std::string outputName(const std::filesystem::path& path) {
    return isStandardStream(path) ? kStandardOutput : path.string();
}

// All of standard input; refused (std::runtime_error naming `what`) past maxBytes.
std::vector<uint8_t> readStandardInput(uint64_t maxBytes, const char* what);

// bytes into the file at path, whole or not at all, or onto standard output for "-".
void writeOutput(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void writePngOutput(const std::filesystem::path& path, const files::RgbaImage& image);

}  // namespace qf::cli
