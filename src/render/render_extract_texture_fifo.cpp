#include "render/render_extract_texture_fifo.h"

#include "render/drawing_context.h"
#include "render/render_texture_fifo.h"

namespace qf {

void RenderExtractTextureFIFO::process() {
    if (!isDirty()) return;
    clearDirty();
    if (inputCount() != 1) return;
    auto* fifo = dynamic_cast<RenderTextureFIFO*>(input(0));
    if (fifo && fifo->isDirty()) fifo->process();
    const int32_t count = fifo ? fifo->frameCount() : 0;
    if (count == 0) {
        picked_ = -1;
        return;
    }
    int32_t delay = delay_->getValue();
    if (delay < 0) delay = 0;
    if (delay >= count) delay = count - 1;
    picked_ = (fifo->newest() - delay + count) % count;
    if (const GLuint picture = texture()) drawingOf(*this).pictureComplete(*this, picture);
}

RenderTexture* RenderExtractTextureFIFO::renderTexture() {
    // Looked up in the ring at each use: a FIFO that gave its frames back holds none to show.
    auto* fifo = inputCount() == 1 ? dynamic_cast<RenderTextureFIFO*>(input(0)) : nullptr;
    if (!fifo || picked_ < 0 || picked_ >= fifo->frameCount()) return nullptr;
    return fifo->frame(picked_);
}

}  // namespace qf
