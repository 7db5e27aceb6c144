/*
 * Shrinks frames into the cells of one RGBA picture, writes that picture as a PNG, and parses the
 * texts that lay out a sheet and choose its times. The constructor settles every size and
 * allocates the picture; place() then averages a frame into a thumbnail, captions it and copies it
 * into its cell, and write() encodes whatever has been placed. Cells can be filled in any order,
 * and one left out stays black.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "bitmap/pixel_buffer.h"
#include "bitmap/text_rasterizer.h"
#include "png_codec.h"
#include "standard_streams.h"
#include "usage.h"

namespace qf::cli {

ContactSheet::ContactSheet(int32_t columns, int32_t rows, int32_t frameWidth, int32_t frameHeight)
    : columns_(columns), rows_(rows), frameWidth_(frameWidth), frameHeight_(frameHeight) {
    // For 1024x768 frames on a 4x3 sheet a thumbnail is 256x192, and with the gaps the sheet is
    // 1036x584. With more columns than frame pixels the division gives 0, which the clamp raises
    // to 1.
    thumbWidth_ = std::clamp(frameWidth / columns, 1, kMaxBitmapSide);
    thumbHeight_ = std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(frameHeight) *
                                                                thumbWidth_ / frameWidth)));
    // A tall, narrow frame can pass the limit in height though its width fits, so the width
    // shrinks by the same ratio.
    if (thumbHeight_ > kMaxBitmapSide) {
        thumbWidth_ =
            std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(thumbWidth_) *
                                                         kMaxBitmapSide / thumbHeight_)));
        thumbHeight_ = kMaxBitmapSide;
    }
    width_ = columns * thumbWidth_ + (columns - 1) * kGap;
    height_ = rows * thumbHeight_ + (rows - 1) * kGap;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
}

void ContactSheet::place(int32_t cell, std::span<const uint8_t> bottomUpFrame, double seconds) {
    // Each thumbnail pixel is the mean of the frame pixels it covers.
    PixelBuffer thumb(thumbWidth_, thumbHeight_);
    for (int32_t y = 0; y < thumbHeight_; ++y) {
        // Rows y0 up to but not including y1 feed this thumbnail row: at 768 to 192, row 1
        // averages frame rows 4 to 7.
        const int32_t y0 = y * frameHeight_ / thumbHeight_;
        const int32_t y1 = std::max(y0 + 1, (y + 1) * frameHeight_ / thumbHeight_);
        for (int32_t x = 0; x < thumbWidth_; ++x) {
            const int32_t x0 = x * frameWidth_ / thumbWidth_;
            const int32_t x1 = std::max(x0 + 1, (x + 1) * frameWidth_ / thumbWidth_);
            uint32_t sum[3] = {};
            for (int32_t sy = y0; sy < y1; ++sy) {
                // GL's rows run bottom to top.
                const uint8_t* row = bottomUpFrame.data() +
                                     static_cast<size_t>(frameHeight_ - 1 - sy) * frameWidth_ * 4;
                for (int32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += row[sx * 4 + c];
            }
            // Adding half of n rounds the mean to nearest: 16 pixels summing to 40 give 3, where
            // plain division gives 2.
            const auto n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            thumb.row(y)[x] = Color{static_cast<uint8_t>((sum[0] + n / 2) / n),
                                    static_cast<uint8_t>((sum[1] + n / 2) / n),
                                    static_cast<uint8_t>((sum[2] + n / 2) / n), 255};
        }
    }
    char caption[32];
    std::snprintf(caption, sizeof caption, "%g s", seconds);
    const std::u32string text(caption, caption + std::char_traits<char>::length(caption));
    // A 192-pixel thumbnail gets 12-pixel text placed at 6, 170.4. Drawing on the thumbnail before
    // the copy keeps a long caption out of the next cell.
    const float em = std::clamp(thumbHeight_ / 16.0f, 6.0f, 32.0f);
    bitmap::drawText(thumb,
                     {"DejaVu Sans", text, em, 0, 2, em * 0.5f,
                      static_cast<float>(thumbHeight_) - em * 1.8f, Color{255, 255, 255, 210}});

    // Cells count from 0: with 4 columns of 256x192, cell 5 is column 1 of row 1, so left is 260
    // and top 196.
    const int32_t left = (cell % columns_) * (thumbWidth_ + kGap);
    const int32_t top = (cell / columns_) * (thumbHeight_ + kGap);
    for (int32_t y = 0; y < thumbHeight_; ++y)
        for (int32_t x = 0; x < thumbWidth_; ++x) {
            const Color c = thumb.row(y)[x];
            uint8_t* out = &pixels_[(static_cast<size_t>(top + y) * width_ + left + x) * 4];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = 255;
        }
}

void ContactSheet::write(const std::filesystem::path& png) const {
    writePngOutput(png, files::RgbaImage{width_, height_, pixels_});
}

std::pair<int32_t, int32_t> parseSheetLayout(const std::string& text) {
    // Two digits at most and no leading zero, so stoi cannot overflow and the constructor never
    // divides by zero columns.
    static const std::regex layout(R"(^([1-9][0-9]?)x([1-9][0-9]?)$)");
    std::smatch m;
    if (!std::regex_match(text, m, layout))
        throw UsageError("--sheet " + text + ": give columns x rows, e.g. 4x3 (1 to 99 each)");
    return {std::stoi(m[1]), std::stoi(m[2])};
}

std::vector<double> parseTimes(const std::string& text) {
    std::vector<double> times;
    size_t start = 0;
    // The <= gives an empty text or a trailing comma one more, empty word, which is then refused:
    // "1," throws. After the last word start is size + 1, which ends the loop.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, comma - start);
        char* end = nullptr;
        const double t = std::strtod(word.c_str(), &end);
        // Each is checked against the show's end once the show is read.
        if (word.empty() || *end != '\0' || !std::isfinite(t) || t < 0)
            throw UsageError(
                "--at " + text +
                ": give times from 0 to the show's length (in seconds), e.g. 1,2.5,30");
        times.push_back(t);
        start = comma + 1;
    }
    return times;
}

}  // namespace qf::cli
