/*
 * Claims a free GL light in the setup pass, places it at the local origin and then draws the
 * inputs in whichever pass is running. GL's own enabled flags serve as the record of which units
 * are taken, and a claimed unit is left enabled when the draw returns.
 */
#include "scene/point_light.h"

#include "platform/gl_accepts.h"

namespace qf {

namespace {

void scaledColor(const Color& c, float intensity, float out[4]) {
    colorToFloats(c, out);
    for (int i = 0; i < 3; ++i) out[i] *= intensity;
}

}  // namespace

void PointLight::draw(SceneRenderContext& ctx) {
    if (ctx.pass == kSetupPass) {
        applyLight();
        // Counts the node even if it is disabled or no unit was free.
        ++ctx.lightCount;
    }
    drawInputs(ctx);
}

void PointLight::applyLight() {
    setUpLight();
}

GLenum PointLight::setUpLight() {
    if (enabled_->getValue() == 0) return 0;
    // With lights 0 to 2 on, the search stops at GL_LIGHT3; with all eight on, the method returns
    // 0.
    GLenum light = GL_LIGHT0;
    while (light <= GL_LIGHT7 && gl.IsEnabled(light)) ++light;
    if (light > GL_LIGHT7) return 0;

    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL transforms the position by the current modelview, so the enclosing transforms place the
    // light.
    gl.Lightfv(light, GL_POSITION, origin);
    const Vec3 intensity = intensity_->getComponents();
    float colour[4];
    scaledColor(ambient_->getComponents(), intensity.x, colour);
    gl.Lightfv(light, GL_AMBIENT, colour);
    scaledColor(diffuse_->getComponents(), intensity.y, colour);
    gl.Lightfv(light, GL_DIFFUSE, colour);
    scaledColor(specular_->getComponents(), intensity.z, colour);
    gl.Lightfv(light, GL_SPECULAR, colour);
    const Vec3 attenuation = attenuation_->getComponents();
    for (const auto& [name, value] : {std::pair{GL_CONSTANT_ATTENUATION, attenuation.x},
                                      std::pair{GL_LINEAR_ATTENUATION, attenuation.y},
                                      std::pair{GL_QUADRATIC_ATTENUATION, attenuation.z}}) {
        // A refused factor keeps the unit's earlier value.
        if (glAcceptsNonNegative(value)) gl.Lightf(light, name, value);
    }
    gl.Enable(GL_LIGHTING);
    gl.Enable(light);
    return light;
}

}  // namespace qf
