#include "scene/scene_operator.h"

#include "core/operator_schema.h"
#include "platform/gl_context.h"
#include "platform/gl_helpers.h"
#include "render/current_render_target.h"
#include "render/render_target.h"

namespace qf {

SceneOperator* asScene(Operator* op) {
    if (!op) return nullptr;
    const ClassSchema* schema = findClass(op->getType());
    if (!schema || schema->family != Family::Scene) return nullptr;
    // Placeholders of unbuilt classes share the type id but are no SceneOperator.
    return dynamic_cast<SceneOperator*>(op);
}

void processIfDirty(Operator* op) {
    if (op && op->isDirty()) op->process();
}

bool pushAttribChecked(GLbitfield mask) {
    GLint depth = 0, most = 0;
    gl.GetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    gl.GetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &most);
    if (depth >= most) return false;
    gl.PushAttrib(mask);
    return true;
}

bool pushMatrixChecked(GLenum mode) {
    GLenum depthQuery = GL_MODELVIEW_STACK_DEPTH, mostQuery = GL_MAX_MODELVIEW_STACK_DEPTH;
    if (mode == GL_PROJECTION) {
        depthQuery = GL_PROJECTION_STACK_DEPTH;
        mostQuery = GL_MAX_PROJECTION_STACK_DEPTH;
    } else if (mode == GL_TEXTURE) {
        depthQuery = GL_TEXTURE_STACK_DEPTH;
        mostQuery = GL_MAX_TEXTURE_STACK_DEPTH;
    }
    gl.MatrixMode(mode);
    GLint depth = 0, most = 0;
    gl.GetIntegerv(depthQuery, &depth);
    gl.GetIntegerv(mostQuery, &most);
    if (depth >= most) return false;
    gl.PushMatrix();
    return true;
}

void colorToFloats(const Color& c, float out[4]) {
    out[0] = static_cast<float>(c.r) / 255.0f;
    out[1] = static_cast<float>(c.g) / 255.0f;
    out[2] = static_cast<float>(c.b) / 255.0f;
    out[3] = static_cast<float>(c.a) / 255.0f;
}

void SceneOperator::process() {
    clearDirty();
    for (Operator* in : inputs()) processIfDirty(in);
}

void SceneOperator::drawInput(Operator* input, SceneRenderContext& ctx) {
    processIfDirty(input);
    SceneOperator* scene = asScene(input);
    if (!scene || ctx.drawsLeft <= 0) return;
    --ctx.drawsLeft;
    scene->draw(ctx);
}

void SceneOperator::drawInputs(SceneRenderContext& ctx) const {
    for (Operator* in : inputs()) drawInput(in, ctx);
}

void SceneOperator::drawShadowPass(SceneRenderContext& ctx, int32_t light) {
    if (light < 0 || light >= static_cast<int32_t>(ctx.lights.size())) return;
    const GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(light);
    if (!gl.IsEnabled(glLight)) return;
    LightShadowRecord& record = ctx.lights[static_cast<size_t>(light)];
    if (!record.shadowEnabled || !record.shadowTarget) return;

    // The light's placement in world space: GL keeps it in eye space of its set-up.
    float position[4], direction[4] = {0, 0, 0, 1}, cutoff = 180.0f;
    gl.GetLightfv(glLight, GL_POSITION, position);
    gl.GetLightfv(glLight, GL_SPOT_DIRECTION, direction);
    gl.GetLightfv(glLight, GL_SPOT_CUTOFF, &cutoff);
    const Vec4 worldPosition = Matrix4::transformVec4(
        ctx.cameraToWorld, {position[0], position[1], position[2], position[3]});
    // A direction turns with the camera but does not move with it.
    const Vec4 turned =
        Matrix4::transformVec4(ctx.cameraToWorld, {direction[0], direction[1], direction[2], 0.0f});
    const Vec3 worldDirection{turned.x, turned.y, turned.z};

    GLint viewport[4], matrixMode = GL_MODELVIEW;
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.GetIntegerv(GL_MATRIX_MODE, &matrixMode);
    RenderTarget* previous = CurrentRenderTarget::instance().get();
    auto restorePrevious = [&] {
        // The previous destination becomes current again without being cleared: drawing it
        // anew would wipe whatever was drawn into it before this scene.
        CurrentRenderTarget::instance().set(previous);
        if (previous) {
            previous->bindTarget();
        } else {
            bindScreen();
        }
        gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        gl.MatrixMode(static_cast<GLenum>(matrixMode));
    };
    record.shadowTarget->draw();
    if (!record.shadowTarget->hasDestination()) {
        // No shadow map this frame (its size is unusable): the light lights without one.
        record.shadowEnabled = false;
        restorePrevious();
        return;
    }
    gl.Clear(GL_DEPTH_BUFFER_BIT);

    gl.PushAttrib(kAllAttribBits);
    pushMatrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    gluPerspective(2.0 * cutoff, 1.0, 0.1, 1000.0);
    gl.MatrixMode(GL_MODELVIEW);
    gluLookAt(worldPosition.x, worldPosition.y, worldPosition.z, worldPosition.x + worldDirection.x,
              worldPosition.y + worldDirection.y, worldPosition.z + worldDirection.z, 0.0, 1.0,
              0.0);

    Matrix4 projection, view;
    gl.GetFloatv(GL_PROJECTION_MATRIX, projection.m);
    gl.GetFloatv(GL_MODELVIEW_MATRIX, view.m);
    record.lightProjection = projection * view;
    const Matrix4 savedCameraToWorld = ctx.cameraToWorld;
    ctx.cameraToWorld = view;
    ctx.cameraToWorld.invertRigid();

    // A shadow map is depths: they are written only where tested. They are pushed a little
    // away from the light, so a surface does not shadow itself.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(2.0f, 4.0f);
    draw(ctx);
    gl.Disable(GL_POLYGON_OFFSET_FILL);

    ctx.cameraToWorld = savedCameraToWorld;
    popMatrixStacks();
    gl.PopAttrib();
    restorePrevious();
}

}  // namespace qf
