#pragma once

// RGBA PNG in memory: 8 bits per channel, row 0 on top.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qf::files {

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

std::vector<uint8_t> encodePng(const RgbaImage& image);
// Any PNG (palette, grey, 16-bit...) converted to 8-bit RGBA; throws std::runtime_error with a
// readable reason for a file that is not a PNG or is damaged.
RgbaImage decodePng(std::span<const uint8_t> bytes);

// The image encoded and written whole or not at all (see writeFileAtomically). Throws
// std::runtime_error naming the path, also for an image without pixels.
void writePngFile(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace qf::files
