#pragma once

// Base of the render family: nodes whose result is a picture on the graphics card, a texture of
// an off-screen target or the window itself. They are drawn, not pulled: the timeline calls draw
// on every frame their clip is active.

#include <cstdint>

#include "base/vector.h"
#include "core/operator.h"
#include "platform/gl_api.h"
#include "render/render_texture.h"

namespace qf {

class RenderOperator : public Operator {
public:
    void process() override {}
    bool isRenderable() const override { return true; }

    // Draws texture() over the current viewport, blended by its alpha.
    virtual void draw();
    // Called when this stops being the current target.
    virtual void endTarget() {}
    // Colour texture of renderTexture(), or 0. Subclasses that render on demand do so here.
    virtual GLuint texture();
    virtual GLuint depthTexture();
    // The pooled texture that holds the picture, or null: by default the one held as output.
    virtual RenderTexture* renderTexture() { return output_.get(); }
    // The first input's size if there is one, otherwise the nominal (width, height).
    virtual Vec2i outputSize();
    // For the memory plan, before anything is computed: the size of the picture when the stream
    // fixes it (constant sizes all the way to the node that decides it), else (0, 0).
    Vec2i plannedSize() const;

protected:
    // The node whose picture's size this one takes: the first input, as outputSize, or null for
    // a node that decides its size itself, as ownPlannedSize tells.
    virtual const Operator* sizeSource() const { return inputCount() > 0 ? input(0) : nullptr; }
    virtual Vec2i ownPlannedSize() const { return {}; }
    // Reports the graphics memory this node's pooled textures will take in all, before they are
    // taken: count textures of size (none for an unusable size), with or without depth.
    void holdTextures(Vec2i size, int32_t count, bool hasDepth = false, int32_t samples = 0) const;

    PooledTexture output_;            // held from the show's pool, may be empty
    int32_t width_ = 0, height_ = 0;  // nominal output size in pixels
};

// The render operator behind op, or null when it is not one: a stream that wires another family
// where a picture belongs reads as "no picture".
RenderOperator* asRender(Operator* op);
const RenderOperator* asRender(const Operator* op);

// Draws one quad from (-1, -1) to (1, 1) with texture coordinates 0..1: a full-target pass.
void drawFullTargetQuad();

}  // namespace qf
