#include "scene/scene_render_context.h"

#include <algorithm>

#include "platform/gl_api.h"
#include "platform/gl_helpers.h"
#include "scene/scene_operator.h"

namespace qf {

namespace {

// Matrices a scene may leave changed: Camera loads its projection and view without pushing,
// and a billboard replaces the modelview. The scene's owner puts them back by value, so the
// stacks' depth does not matter.
struct SavedMatrices {
    GLint activeUnit = GL_TEXTURE0;
    Matrix4 projection, modelview, texture[2];

    void save() {
        gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        gl.GetFloatv(GL_PROJECTION_MATRIX, projection.m);
        gl.GetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
        for (GLenum unit = 0; unit < 2; ++unit) {
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            gl.GetFloatv(GL_TEXTURE_MATRIX, texture[unit].m);
        }
        gl.ActiveTexture(static_cast<GLenum>(activeUnit));
    }
    void restore() const {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(projection.m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(modelview.m);
        gl.MatrixMode(GL_TEXTURE);
        for (GLenum unit = 0; unit < 2; ++unit) {
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            gl.LoadMatrixf(texture[unit].m);
        }
        gl.ActiveTexture(static_cast<GLenum>(activeUnit));
    }
};

bool pushClientAttribChecked() {
    GLint depth = 0, most = 0;
    gl.GetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    gl.GetIntegerv(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH, &most);
    if (depth >= most) return false;
    gl.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    return true;
}

void drawPass(SceneOperator& scene, SceneRenderContext& ctx, ScenePass pass) {
    ctx.pass = pass;
    ctx.drawsLeft = kMaxSceneDrawsPerPass - 1;
    scene.draw(ctx);
}

}  // namespace

void drawSceneTraversal(SceneOperator& scene) {
    // With no room to save the state, drawing would leak it: draw nothing instead.
    if (!pushAttribChecked(kAllAttribBits)) return;
    if (!pushClientAttribChecked()) {
        gl.PopAttrib();
        return;
    }
    SavedMatrices matrices;
    matrices.save();
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);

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

    gl.UseProgram(static_cast<GLuint>(program));
    matrices.restore();
    gl.PopClientAttrib();
    gl.PopAttrib();
}

}  // namespace qf
