#pragma once

#include "render/render_operator.h"
#include "render/render_target.h"

namespace qf {

// Makes its first input, a RenderTarget, current and draws its other inputs into it in order.
class RenderMerge : public RenderOperator {
public:
    int32_t getType() const override { return type_id::RenderMerge; }

    // Processes every input every time; the merge itself stays dirty.
    void process() override;
    // Draws the inputs into the target, then makes the destination that was current before
    // current again (which ends the target: resolved, readers dirtied).
    void draw() override;
    // Draws the merge, then gives the target's texture; 0 without a target.
    GLuint texture() override;
    // The target's depth as the merge last drew it (asked for after texture(), which draws).
    GLuint depthTexture() override;

private:
    // The first input when it is a RenderTarget and something follows it; otherwise null.
    RenderTarget* target() const;
};

}  // namespace qf
