/*
 * Sets up a cone-shaped light in the setup pass and draws the inputs in every pass. draw calls
 * applyLight, which leaves the light's GL name in lastLight_; that name then decides whether, and
 * in which context record, a shadow target is noted.
 */
#include "scene/spot_light.h"

#include <algorithm>
#include <cmath>

#include "render/render_target.h"

namespace qf {

RenderTarget* SpotLight::shadowTarget() const {
    for (Operator* in : inputs())
        if (auto* target = dynamic_cast<RenderTarget*>(in)) return target;
    return nullptr;
}

void SpotLight::applyLight() {
    lastLight_ = setUpLight();
    if (!lastLight_) return;
    const Vec3 axis = direction_->getComponents();
    const float direction[3] = {axis.x, axis.y, axis.z};
    gl.Lightfv(lastLight_, GL_SPOT_DIRECTION, direction);
    // GL refuses cut-offs outside 0..90 (180 aside) and exponents outside 0..128.
    const float cutoff = cutoff_->getValue();
    // std::clamp would hand NaN on to GL, as its comparisons fail, so NaN is caught first.
    gl.Lightf(lastLight_, GL_SPOT_CUTOFF,
              std::isnan(cutoff) ? 90.0f : std::clamp(cutoff, 0.0f, 90.0f));
    const float exponent = exponent_->getValue();
    gl.Lightf(lastLight_, GL_SPOT_EXPONENT,
              std::isnan(exponent) ? 0.0f : std::clamp(exponent, 0.0f, 128.0f));
}

void SpotLight::draw(SceneRenderContext& ctx) {
    if (ctx.pass == kSetupPass) {
        applyLight();
        ++ctx.lightCount;
        RenderTarget* target = shadowTarget();
        if (lastLight_ && target && shadow_->getValue() != 0) {
            // GL light names are consecutive: GL_LIGHT0 + 2 uses record 2.
            LightShadowRecord& record = ctx.lights[lastLight_ - GL_LIGHT0];
            record.shadowEnabled = true;
            record.shadowTarget = target;
        }
    }
    // The shadow target is no scene: drawing the inputs passes it by.
    drawInputs(ctx);
}

}  // namespace qf
