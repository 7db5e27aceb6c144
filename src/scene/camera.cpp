/*
 * Draws a view: in every pass but the shadow pass it loads the view matrix and publishes its
 * inverse in the context, and in the final pass it first clears the buffers and loads the
 * projection. The single input is then drawn under those matrices. In the shadow pass the matrices
 * already in force are left alone and the input is simply drawn.
 */
#include "scene/camera.h"

#include <cmath>

#include "core/resource_meter.h"
#include "platform/gl_accepts.h"
#include "platform/gl_helpers.h"

namespace qf {

void Camera::draw(SceneRenderContext& ctx) {
    GlStateGuard state;
    if (ctx.pass != kShadowPass) {
        if (ctx.pass == kFinalPass) {
            float clear[4];
            colorToFloats(clearColor_->getComponents(), clear);
            gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
            const int32_t flags = clearFlags_->getValue();
            GLint viewport[4] = {0, 0, 0, 0};
            gl.GetIntegerv(GL_VIEWPORT, viewport);
            // With flags 3 and a 100 by 50 viewport this is one draw plus 2 * 5000 pixels.
            spendDrawing(DrawingCost::kPerDraw + ((flags & 1) + ((flags >> 1) & 1)) *
                                                     int64_t{viewport[2]} * viewport[3] *
                                                     DrawingCost::kPerPixel);
            gl.Clear(((flags & 1) ? GL_COLOR_BUFFER_BIT : 0u) |
                     ((flags & 2) ? GL_DEPTH_BUFFER_BIT : 0u));

            const float nearPlane = nearPlane_->getValue();
            const Vec2 zoom = zoom_->getComponents(), shift = lensShift_->getComponents();
            // h is the full height of the near plane, halved below: near 1 and 45 degrees give h =
            // 1 and, at zoom 1 without shift, edges at -0.5 and 0.5.
            const float h = nearPlane * std::tan(fieldOfView_->getValue() * 3.1416f / 180.0f);
            const float w = aspect_->getValue() * h;
            const float halfW = w / 2.0f, halfH = h / 2.0f;
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            const GLdouble left = shift.x * halfW - halfW / zoom.x;
            const GLdouble right = shift.x * halfW + halfW / zoom.x;
            const GLdouble bottom = shift.y * halfH - halfH / zoom.y;
            const GLdouble top = shift.y * halfH + halfH / zoom.y;
            const GLdouble farPlane = farPlane_->getValue();
            // A view GL refuses (a plane at or behind the eye, no width) keeps the identity.
            if (glAcceptsFrustum(left, right, bottom, top, nearPlane, farPlane))
                gl.Frustum(left, right, bottom, top, nearPlane, farPlane);
        }
        if (state.matrix(GL_TEXTURE)) gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();

        const Vec3 e = eye_->getComponents() + eyeOffset_->getComponents();
        const Vec3 l = target_->getComponents() + targetOffset_->getComponents();
        Vec3 d = l - e;
        d.normalize();
        const Vec3 up = Vec3::rotateAround({0.0f, 1.0f, 0.0f}, d, roll_->getValue());
        gluLookAt(e.x, e.y, e.z, l.x, l.y, l.z, up.x, up.y, up.z);
        Matrix4 view;
        // Read back while the modelview holds nothing but the view, before the subtree multiplies
        // its own transforms in.
        gl.GetFloatv(GL_MODELVIEW_MATRIX, view.m);
        view.invertRigid();
        ctx.cameraToWorld = view;
    }

    // Without exactly one input the clear and the matrices still take effect, but nothing is
    // drawn.
    if (inputCount() == 1) {
        processIfDirty(input(0));
        gl.LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        drawInput(input(0), ctx);
    }
}

}  // namespace qf
