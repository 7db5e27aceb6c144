#pragma once

// A contact sheet: moments of a show side by side in one PNG, each scaled down and captioned
// with its time.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qf::cli {

class ContactSheet {
public:
    // Gap between cells, pixels.
    static constexpr int32_t kGap = 4;

    // columns x rows cells for frames of frameWidth x frameHeight, each scaled to a thumbnail
    // frameWidth / columns wide (the sheet about as wide as one frame), aspect kept, and at most
    // kMaxBitmapSide a side (the largest picture a caption is drawn on).
    ContactSheet(int32_t columns, int32_t rows, int32_t frameWidth, int32_t frameHeight);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t thumbWidth() const { return thumbWidth_; }
    int32_t thumbHeight() const { return thumbHeight_; }

    // A frame as GL reads it (RGBA, rows bottom to top) into cell `cell` (row by row), captioned
    // with `seconds`.
    void place(int32_t cell, std::span<const uint8_t> bottomUpFrame, double seconds);
    // Into a PNG file, or onto standard output for "-".
    void write(const std::filesystem::path& png) const;

private:
    int32_t columns_, rows_, frameWidth_, frameHeight_;
    int32_t thumbWidth_, thumbHeight_, width_, height_;
    std::vector<uint8_t> pixels_;  // RGBA, top row first, opaque black between cells
};

// "4x3" -> {4, 3}; throws UsageError naming --sheet otherwise.
std::pair<int32_t, int32_t> parseSheetLayout(const std::string& text);
// "1,2.5,30" -> times; throws UsageError naming --at otherwise.
std::vector<double> parseTimes(const std::string& text);

}  // namespace qf::cli
