#pragma once

// Base of the scene family: nodes whose result is not data but a draw. A scene is drawn by its
// owner in three passes (see scene_render_context.h); every pass walks the whole tree with one
// SceneRenderContext, and each node sets its GL state for its subtree, draws its inputs and
// restores what it changed (with a GlStateGuard). GL's stacks are shallow, so a node whose
// state does not fit on them draws its inputs without its own state instead.

#include "base/color.h"
#include "core/operator.h"
#include "platform/gl_api.h"
#include "platform/gl_state.h"
#include "scene/scene_render_context.h"

namespace qf {

class SceneOperator : public Operator {
public:
    // Clears the dirty flag, then processes every dirty input.
    void process() override;

    // Issues the GL calls of this node and its subtree for ctx.pass.
    virtual void draw(SceneRenderContext& ctx) = 0;
    // Renders the subtree into the shadow target of GL light `light` (0..7). A light that is
    // off, or whose record has no shadow, draws nothing.
    virtual void drawShadowPass(SceneRenderContext& ctx, int32_t light);

    // Processes input if dirty, then draws it when it is a scene operator and the pass has
    // draws left. Every node draws its inputs through this.
    static void drawInput(Operator* input, SceneRenderContext& ctx);

protected:
    // Every input in list order: the grouping behaviour.
    void drawInputs(SceneRenderContext& ctx) const;

private:
    // The shadow pass proper, into the bound shadow target with the state saved: the light's
    // projection and view from position along direction, then the subtree's depths.
    void drawShadowMap(SceneRenderContext& ctx, LightShadowRecord& record, const Vec4& position,
                       const Vec3& direction, float cutoff);
};

// The scene operator behind op, or null when it is not one: a stream that wires another family
// where a scene belongs reads as "nothing to draw".
SceneOperator* asScene(Operator* op);

// Processes op when it is dirty.
void processIfDirty(Operator* op);

// Colour bytes as GL floats, each / 255.
void colorToFloats(const Color& c, float out[4]);

}  // namespace qf
