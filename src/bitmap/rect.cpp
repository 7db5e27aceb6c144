/*
 * Scales the rectangle's edges to pixels once, then tests each pixel against them, either
 * compositing the colour over an input or writing it directly.
 */
#include "bitmap/rect.h"

#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

void Rect::process() {
    const bool overInput = startOverInput();
    spendWork(pixelCount());
    const Vec2i position = position_->getComponents(), size = size_->getComponents();
    const Color color = color_->getComponents();
    const int32_t width = buffer_.width(), height = buffer_.height();
    const int32_t x0 = scale256(position.x, width);
    // The 1 makes the inclusive size an exclusive edge: position 0 and size 255 give 256 of 256
    // parts. Adding before scaling lets rectangles that adjoin in parameter units share the same
    // pixel edge.
    const int32_t x1 = scale256(wrapAdd(wrapAdd(position.x, size.x), 1), width);
    const int32_t y0 = scale256(position.y, height);
    const int32_t y1 = scale256(wrapAdd(wrapAdd(position.y, size.y), 1), height);
    const Color outside{color.r, color.g, color.b, 0};

    parallelRows(height, width, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) {
            Color* row = buffer_.row(y);
            const bool rowInside = y0 <= y && y < y1;
            for (int32_t x = 0; x < width; ++x) {
                const bool inside = rowInside && x0 <= x && x < x1;
                if (overInput) {
                    // Outside pixels go through the compositing too, with source alpha 0.
                    row[x] = compositeOver(color, inside ? color.a : 0, row[x]);
                } else {
                    row[x] = inside ? color : outside;
                }
            }
        }
    });
    clearDirty();
}

}  // namespace qf
