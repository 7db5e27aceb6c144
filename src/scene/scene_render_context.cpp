#include "scene/scene_render_context.h"

#include <algorithm>

#include "platform/gl_api.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "scene/scene_operator.h"

namespace qf {

namespace {

void drawPass(SceneOperator& scene, SceneRenderContext& ctx, ScenePass pass) {
    ctx.pass = pass;
    ctx.drawsLeft = kMaxSceneDrawsPerPass - 1;
    const GlDrawer drawer(scene);
    scene.draw(ctx);
}

}  // namespace

void drawSceneTraversal(SceneOperator& scene) {
    // With no room to save the state, drawing would leak it: draw nothing instead.
    GlStateGuard state;
    if (!state.attributes(kAllAttribBits) || !state.clientAttributes()) return;
    // Camera loads its projection and view without pushing, and a billboard replaces the
    // modelview: their values are put back, whatever the stacks' depth.
    state.matrixValues();
    state.program();

    SceneRenderContext ctx;
    drawPass(scene, ctx, kSetupPass);
    if (ctx.lightCount == 0) {
        // A scene without lights is shown unlit: white emission, blended by alpha.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        gl.Materialfv(GL_FRONT, GL_EMISSION, white);
        gl.Enable(GL_LIGHTING);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_BLEND);
    }
    // Disabled lights count too, and a multiplied subtree counts its light once per copy; only
    // eight GL lights have records.
    ctx.pass = kShadowPass;
    const int32_t shadowLights =
        std::min<int32_t>(ctx.lightCount, static_cast<int32_t>(ctx.lights.size()));
    for (int32_t i = 0; i < shadowLights; ++i) {
        ctx.drawsLeft = kMaxSceneDrawsPerPass - 1;
        scene.drawShadowPass(ctx, i);
    }
    drawPass(scene, ctx, kFinalPass);
}

}  // namespace qf
