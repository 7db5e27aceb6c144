/*
 * Puts an input image on a canvas whose size is read from the stream, either as one copy over a
 * background or repeated as tiles. Each axis is solved separately: place() yields the span to
 * copy, phase() the offset at which tiling starts. process() then applies both results row by row.
 */
#include "bitmap/canvas_size.h"

#include <algorithm>
#include <cstring>

#include "bitmap/bitmap_size_field.h"
#include "bitmap/row_parallel.h"

namespace qf {

namespace {

struct Placement {
    int32_t source;  // first input column (row) copied
    int32_t target;  // image column (row) it lands on
    int32_t count;   // columns (rows) copied
};

// Crops a larger input and positions a smaller one, so source + count and target + count stay
// within their images. With align 1, 100 columns on 256 give {0, 78, 100}; with align 2, 256
// columns on 100 give {156, 0, 100}. Values other than 1 and 2 act as 0.
Placement place(int32_t align, int32_t sourceSize, int32_t size) {
    if (sourceSize < size) {
        const int32_t target = align == 1   ? (size - sourceSize) / 2
                               : align == 2 ? 0
                                            : size - sourceSize;
        return {0, target, sourceSize};
    }
    const int32_t source = align == 1   ? (sourceSize - size) / 2
                           : align == 2 ? sourceSize - size
                                        : 0;
    return {source, 0, size};
}

// The input column or row shown at output position 0. With align 1 and 64 columns it is 32, so
// output column 32 wraps to input column 0. sourceSize must not be zero, because of the remainder.
int32_t phase(int32_t align, int32_t sourceSize, int32_t size) {
    if (align == 0) return 0;
    if (align == 1) return sourceSize / 2;
    return size % sourceSize;
}

}  // namespace

void CanvasSize::load(LoadContext& in) {
    buffer_.resize(bitmap::readBitmapSize(in, "CanvasSize"));
    BitmapOperator::load(in);
}

void CanvasSize::process() {
    BitmapOperator* source = pullInput(0);
    if (!source) {
        BitmapOperator::process();
        return;
    }
    chargeImage(2);
    const PixelBuffer& in = source->readPixelBuffer();
    const int32_t alignX = alignX_->getValue(), alignY = alignY_->getValue();
    const bool tile = tile_->getValue() != 0;
    const Color background = background_->getComponents();
    const int32_t width = buffer_.width(), height = buffer_.height();
    const int32_t sw = in.width(), sh = in.height();

    // An empty input comes here even when tiling, as it has no pixels to repeat; its count is 0
    // and only the background remains.
    if (!tile || in.empty()) {
        buffer_.fill(background);
        const Placement px = place(alignX, sw, width), py = place(alignY, sh, height);
        for (int32_t row = 0; px.count > 0 && row < py.count; ++row) {
            std::memcpy(buffer_.row(py.target + row) + px.target,
                        in.row(py.source + row) + px.source, size_t(px.count) * sizeof(Color));
        }
    } else {
        // Indices are masked with the size minus one, which repeats power-of-two inputs.
        const int32_t ox = phase(alignX, sw, width), oy = phase(alignY, sh, height);
        // Each output row depends only on the input and its own y, so ranges of rows can be filled
        // independently.
        parallelRows(height, width, [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                const Color* from = in.row((y + oy) & (sh - 1));
                Color* to = buffer_.row(y);
                for (int32_t x = 0; x < width; ++x) to[x] = from[(x + ox) & (sw - 1)];
            }
        });
    }
    clearDirty();
}

}  // namespace qf
