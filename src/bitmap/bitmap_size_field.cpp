/*
 * Reads a size from the stream and checks both sides before a caller allocates pixels for it.
 */
#include "bitmap/bitmap_size_field.h"

#include <string>

#include "bitmap/pixel_buffer.h"

namespace qf::bitmap {

Vec2i readBitmapSize(LoadContext& in, const char* className) {
    // Taken before the reads move the stream on.
    const size_t at = in.offset();
    const int32_t width = in.readInt32("bitmap width");
    const int32_t height = in.readInt32("bitmap height");
    // Zero and kMaxBitmapSide both pass, so callers can receive an empty size.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        in.fail(at, std::string(className) + " size " + std::to_string(width) + " x " +
                        std::to_string(height) + " is outside 0 x 0 to " +
                        std::to_string(kMaxBitmapSide) + " x " + std::to_string(kMaxBitmapSide));
    }
    return {width, height};
}

}  // namespace qf::bitmap
