#pragma once

#include "core/int_operator.h"
#include "render/render_operator.h"

namespace qf {

// An older picture of a RenderTextureFIFO: delay 0 is the frame written last, 1 the one
// before, up to the oldest frame kept. It shows the FIFO's texture without holding it.
class RenderExtractTextureFIFO : public RenderOperator {
public:
    int32_t getType() const override { return type_id::RenderExtractTextureFIFO; }

    // When dirty: picks the frame. An input that is not a RenderTextureFIFO gives no picture.
    void process() override;
    // The frame picked, held by the FIFO; null when there is none.
    RenderTexture* renderTexture() override;

private:
    IntOperator* delay_ = bind<IntOperator>("delay");
    int32_t picked_ = -1;  // index of the frame in the FIFO's ring, -1 for none
};

}  // namespace qf
