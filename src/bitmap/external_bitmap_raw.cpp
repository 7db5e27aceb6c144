/*
 * Loads a stored size and pixel block and copies the bytes unchanged into the buffer.
 */
#include "bitmap/external_bitmap_raw.h"

#include <cstring>
#include <string>

#include "bitmap/bitmap_size_field.h"
#include "core/stream_records.h"

namespace qf {

ExternalBitmapRAW::ExternalBitmapRAW() : BitmapOperator(DEFAULT_BITMAP_SIZE) {
    buffer_.fill({255, 0, 0, 255});
}

void ExternalBitmapRAW::load(LoadContext& in) {
    const Vec2i size = bitmap::readBitmapSize(in, "ExternalBitmapRAW");
    const auto block = readPixelBlock(in, size.x, size.y, "ExternalBitmapRAW");
    buffer_.resize(size);
    // An empty block leaves nothing to copy, and memcpy may not be given a null pointer.
    if (block.empty()) return;
    std::memcpy(buffer_.data(), block.data(), block.size());
}

}  // namespace qf
