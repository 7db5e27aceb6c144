/*
 * load() sizes the buffer from the stream before the parameters are read; process() only refills
 * it.
 */
#include "bitmap/canvas.h"

#include "bitmap/bitmap_size_field.h"

namespace qf {

void Canvas::load(LoadContext& in) {
    buffer_.resize(bitmap::readBitmapSize(in, "Canvas"));
    BitmapOperator::load(in);
}

void Canvas::process() {
    pullInput(0);
    chargeImage(1);
    buffer_.fill(fill_->getComponents());
    clearDirty();
}

}  // namespace qf
