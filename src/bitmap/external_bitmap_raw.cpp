#include "bitmap/external_bitmap_raw.h"

#include <cstring>
#include <string>

#include "bitmap/bitmap_size_field.h"

namespace qf {

ExternalBitmapRAW::ExternalBitmapRAW() : BitmapOperator(DEFAULT_BITMAP_SIZE) {
    buffer_.fill({255, 0, 0, 255});
}

void ExternalBitmapRAW::load(LoadContext& in) {
    const Vec2i size = bitmap::readBitmapSize(in, "ExternalBitmapRAW");
    const size_t bytes = size_t(size.x) * size_t(size.y) * 4u;
    if (bytes > in.remaining()) {
        in.failHere("ExternalBitmapRAW pixel block of " + std::to_string(size.x) + " x " +
                    std::to_string(size.y) + " runs past the end of the stream");
    }
    buffer_.resize(size);
    if (bytes == 0) return;
    const auto block = in.readBytes(bytes, "ExternalBitmapRAW pixels");
    std::memcpy(buffer_.data(), block.data(), bytes);
}

}  // namespace qf
