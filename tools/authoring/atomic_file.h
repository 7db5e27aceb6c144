#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace qf::authoring {

// Writes a file whole or not at all: into a temporary file beside it, then renamed over it.
// Throws std::runtime_error naming the path on failure; the old file is then untouched.
void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

std::vector<uint8_t> readFile(const std::filesystem::path& path);

}  // namespace qf::authoring
