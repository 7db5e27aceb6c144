#pragma once

// Draws a line of text into a PixelBuffer: fontconfig finds the font by family name (with
// its metric-compatible substitutes, so "Arial" finds Liberation Sans) and FreeType renders
// the glyphs. Private to the bitmap family; used by Text.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/color.h"
#include "bitmap/pixel_buffer.h"

namespace qf::bitmap {

struct TextStyle {
    static constexpr int32_t kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8;
};

struct TextRequest {
    std::string_view family;  // font family name; unknown names fall back to the default sans
    std::u32string_view text;
    float emPoints;  // em size in points at 96 dots per inch
    int32_t style;   // TextStyle bits
    // 0 one bit per pixel, grid-fitted; 1 one bit per pixel; 2 anti-aliased, grid-fitted;
    // 3 anti-aliased; others anti-aliased, grid-fitted.
    int32_t hint;
    float x, y;   // top-left corner of the text box, pixels
    Color color;  // non-premultiplied; laid over the pixels with the glyph coverage
};

// Draws what it can; a font that cannot be opened draws nothing.
void drawText(PixelBuffer& target, const TextRequest& request);

// The family name a request for family resolves to (for tests and diagnostics), and whether
// that is the family itself or a metric-compatible substitute rather than the fallback.
struct ResolvedFont {
    std::string familyName;
    bool found;
};
ResolvedFont resolveFont(std::string_view family, int32_t style);

// Text bytes in the Windows-1252 code page to code points.
std::u32string decodeWindows1252(std::string_view bytes);

}  // namespace qf::bitmap
