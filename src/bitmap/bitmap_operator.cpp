/*
 * Sizes, charges and fills bitmap images, and computes inputs on demand. Control runs backwards
 * through the graph: pullInput() calls process() on a dirty input, which pulls its own inputs in
 * turn, before the consumer reads a pixel. The image is sized before it is charged, because the
 * charge is worked out from the current pixel count.
 */
#include "bitmap/bitmap_operator.h"

#include <algorithm>

#include "base/constants.h"

namespace qf {

void BitmapOperator::process() {
    resizeToSource();
    chargeImage(1);
    buffer_.fill(OPAQUE_BLACK);
    clearDirty();
}

void BitmapOperator::invalidate() {
    resizeToSource();
    Operator::invalidate();
}

void BitmapOperator::resizeToSource() {
    const BitmapOperator* source = inputCount() > 0 ? asBitmap(input(0)) : nullptr;
    buffer_.resize(source ? source->buffer_.size() : DEFAULT_BITMAP_SIZE);
}

int64_t BitmapOperator::plannedResultBytes() const {
    // Follows first inputs to the image that decides the size; the graph is acyclic by now.
    const BitmapOperator* op = this;
    while (!op->sizesItself()) {
        const BitmapOperator* source = op->inputCount() > 0 ? asBitmap(op->input(0)) : nullptr;
        if (!source) return 4 * int64_t{DEFAULT_BITMAP_SIZE.x} * DEFAULT_BITMAP_SIZE.y;
        op = source;
    }
    // Every filter on the path shares this size: two filters over a 256 x 256 Canvas each plan 4 *
    // 65536 = 262144 bytes.
    return 4 * op->pixelCount();
}

void BitmapOperator::chargeImage(int64_t workPerPixel, int64_t extraBytes) {
    holdResultBytes(4 * pixelCount() + extraBytes);
    spendWork(workPerPixel * pixelCount());
}

BitmapOperator* BitmapOperator::pullInput(int32_t i) {
    if (i < 0 || i >= inputCount()) return nullptr;
    BitmapOperator* source = asBitmap(input(i));
    // process() ends by clearing the dirty flag, so an input shared by several consumers is
    // computed once per invalidation.
    if (source && source->isDirty()) source->process();
    return source;
}

BitmapOperator* BitmapOperator::pullSourceOrFallBack() {
    BitmapOperator* source = pullInput(0);
    if (!source) {
        // The qualified call bypasses virtual dispatch; a plain process() would re-enter the
        // derived filter that called this and recurse.
        BitmapOperator::process();
        return nullptr;
    }
    resizeToSource();
    return source;
}

bool BitmapOperator::startOverInput() {
    const BitmapOperator* source = pullInput(0);
    resizeToSource();
    chargeImage(1);
    if (!source) {
        buffer_.fill(TRANSPARENT_BLACK);
        return false;
    }
    // The source was sized on its own invalidate and computed just now: the sizes agree.
    std::ranges::copy(source->buffer_.pixels(), buffer_.pixels().begin());
    return true;
}

BitmapOperator* asBitmap(Operator* op) {
    return dynamic_cast<BitmapOperator*>(op);
}

}  // namespace qf
