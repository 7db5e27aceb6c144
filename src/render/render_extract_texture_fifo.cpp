/*
 * Shows one frame from a ring of kept frames, chosen by counting back from the newest.
 */
#include "render/render_extract_texture_fifo.h"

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
        renderTexture_ = nullptr;
        return;
    }
    int32_t delay = delay_->getValue();
    if (delay < 0) delay = 0;
    if (delay >= count) delay = count - 1;
    // Adding count keeps the dividend non-negative: newest 0, delay 1 and count 4 give frame 3.
    renderTexture_ = fifo->frame((fifo->newest() - delay + count) % count);
}

}  // namespace qf
