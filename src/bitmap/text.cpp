/*
 * Loads a text operator's fields and draws the chosen part of its text. process() cuts the
 * character range out of the stored bytes, decodes it, converts position and size from 1/256
 * units, and passes a TextRequest to drawText().
 */
#include "bitmap/text.h"

#include <algorithm>
#include <string>

#include "bitmap/bitmap_math.h"
#include "bitmap/text_rasterizer.h"
#include "core/stream_reader.h"

namespace qf {

using namespace bitmap;

void Text::load(LoadContext& in) {
    // The calls follow the stream's field order, so they cannot be rearranged.
    position_->load(in);
    color_->load(in);
    size_->load(in);
    fontFamily_ = String(std::string(in.readString("Text font family")).c_str());
    style_->load(in);
    hint_->load(in);
    range_->load(in);
    text_ = String(std::string(in.readString("Text text")).c_str());
}

Vec2i Text::characterRange(Vec2i range, int32_t length) {
    int32_t start = range.x;
    // For length 5, {2, 10} gives {2, 3}, {7, 10} gives {5, 0} and {-3, 2} gives {0, 2}. The
    // result always lies within the text, which the substr() in process() relies on.
    const int32_t end = std::min(range.y, length);
    if (end < start) start = end;
    if (start < 0) start = 0;
    return {start, std::max(end, start) - start};
}

void Text::process() {
    startOverInput();
    const Vec2i position = position_->getComponents();
    const Color color = color_->getComponents();
    const int32_t size = size_->getValue(), style = style_->getValue(), hint = hint_->getValue();
    const int32_t width = buffer_.width(), height = buffer_.height();

    const std::string_view all(text_.c_str());
    const Vec2i chars = characterRange(range_->getComponents(), static_cast<int32_t>(all.size()));
    // Windows-1252 has one byte per character, so the range can be cut from the bytes before
    // decoding.
    const std::u32string drawn =
        decodeWindows1252(all.substr(static_cast<size_t>(chars.x), static_cast<size_t>(chars.y)));

    TextRequest request;
    request.family = fontFamily_.c_str();
    // Only a view: drawn must outlive the drawText() call.
    request.text = drawn;
    // A size of 64 on a 256-pixel-high image is 64 points, about 85 pixels.
    request.emPoints = static_cast<float>(wrapMul(size, height)) * (1.0f / 256.0f);
    request.style = style;
    request.hint = hint;
    request.x = static_cast<float>(wrapMul(position.x, width)) / 256.0f;
    request.y = static_cast<float>(wrapMul(position.y, height)) / 256.0f;
    request.color = color;
    // Each glyph is rendered at its full size before it is clipped to the image.
    const double emPixels = std::min(double(request.emPoints) * 96.0 / 72.0, 65536.0);
    // The charge grows with the em's area: ems of 65536 pixels or more count as 2^32 pixels per
    // character.
    spendWork(pixelCount() +
              static_cast<int64_t>(drawn.size()) * static_cast<int64_t>(emPixels * emPixels));
    drawText(buffer_, request);
    clearDirty();
}

}  // namespace qf
