#pragma once

#include "base/vector.h"
#include "bitmap/pixel_buffer.h"
#include "core/operator.h"

namespace qf {

// Size of a bitmap without an input to take its size from.
inline constexpr Vec2i DEFAULT_BITMAP_SIZE = {512, 512};

// Base of the bitmap family: an operator whose result is one PixelBuffer it owns. Consumers
// compute it when isDirty() says so, then read its pixels through readPixelBuffer().
class BitmapOperator : public Operator {
public:
    BitmapOperator(int32_t width, int32_t height) : buffer_(width, height) {}
    explicit BitmapOperator(Vec2i size) : buffer_(size.x, size.y) {}

    // The default computation, and the fallback of filters without their inputs: sized to the
    // source, every pixel opaque black.
    void process() override;
    // Sizes the image to its source before passing the wave on.
    void invalidate() override;

    virtual PixelBuffer& getPixelBuffer() { return buffer_; }
    // What consumers read an input's image through (the same buffer).
    virtual const PixelBuffer& readPixelBuffer() { return buffer_; }
    // Sizes the image for the next computation: the first input's size, or
    // DEFAULT_BITMAP_SIZE without one. A first input that is not a bitmap counts as none.
    virtual void resizeToSource();

    // Pixels at the current size.
    int64_t pixelCount() const { return int64_t{buffer_.width()} * buffer_.height(); }

    // Images take their size from their first input, from the stream (sizesItself) or
    // DEFAULT_BITMAP_SIZE, never from animation: every image's size is known at load.
    int64_t plannedResultBytes() const override;
    virtual bool sizesItself() const { return false; }

protected:
    // Counts the image at its current size (and extraBytes of working storage beside it)
    // against the show's memory budget, and workPerPixel units of work for each pixel. Call
    // after sizing, before the pixels are touched.
    void chargeImage(int64_t workPerPixel, int64_t extraBytes = 0);

    // Input i computed (when dirty) and ready to read, or null when there is no such input or
    // it is not a bitmap.
    BitmapOperator* pullInput(int32_t i);
    // The opening of a filter of input 0: computes the input and sizes the image to it; or,
    // when input 0 is no bitmap, makes the image every operator falls back to (see process)
    // and returns null, and the caller is done.
    BitmapOperator* pullSourceOrFallBack();
    // The start of a generator that draws over its input: computes input 0, sizes the image
    // and copies the input's pixels into it, or makes every pixel transparent black without
    // an input. Returns whether there was an input.
    bool startOverInput();

    PixelBuffer buffer_;
};

// The bitmap behind an operator, or null when it is not one: a stream that wires, say, a
// scalar where a bitmap belongs reads as "no input" rather than crashing.
BitmapOperator* asBitmap(Operator* op);

}  // namespace qf
