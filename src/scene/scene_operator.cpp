#include "scene/scene_operator.h"

#include "core/operator_schema.h"
#include "platform/gl_context.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "render/drawing_context.h"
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
    if (!input) return;
    const GlDrawer drawer(*input);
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
    const GlDrawer drawer(*this);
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

    // The destination drawn before gets its viewport and matrix mode back last.
    GlStateGuard outer;
    outer.viewport();
    outer.matrixMode();
    CurrentRenderTarget& current = drawingOf(*this).target;
    RenderTarget* previous = current.get();
    auto restorePrevious = [&] {
        // The previous destination becomes current again without being cleared: drawing it
        // anew would wipe whatever was drawn into it before this scene.
        current.set(previous);
        if (previous) {
            previous->bindTarget();
        } else {
            bindScreen();
        }
    };
    record.shadowTarget->draw();
    GlStateGuard pass;
    // No shadow map this frame (its size is unusable, or GL's stacks are full): the light
    // lights without one.
    if (!record.shadowTarget->hasDestination() || !pass.attributes(kAllAttribBits)) {
        record.shadowEnabled = false;
        restorePrevious();
        return;
    }
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    pass.matrixStacks();
    drawShadowMap(ctx, record, worldPosition, worldDirection, cutoff);
    pass.restore();
    restorePrevious();
}

void SceneOperator::drawShadowMap(SceneRenderContext& ctx, LightShadowRecord& record,
                                  const Vec4& position, const Vec3& direction, float cutoff) {
    gl.MatrixMode(GL_PROJECTION);
    gluPerspective(2.0 * cutoff, 1.0, 0.1, 1000.0);
    gl.MatrixMode(GL_MODELVIEW);
    gluLookAt(position.x, position.y, position.z, position.x + direction.x,
              position.y + direction.y, position.z + direction.z, 0.0, 1.0, 0.0);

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
}

}  // namespace qf
