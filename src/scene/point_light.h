#pragma once

#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// A fixed-function point light at the origin of the current modelview, set up in the set-up
// pass on the first GL light that is still off. It counts itself even when disabled, so a
// scene whose only light is off is not given the unlit fallback.
class PointLight : public SceneOperator {
public:
    int32_t getType() const override { return type_id::PointLight; }
    void draw(SceneRenderContext& ctx) override;
    // Sets up the light; does nothing when disabled or when all eight GL lights are taken.
    virtual void applyLight();

    ColorOperator& ambient() { return *ambient_; }
    ColorOperator& diffuse() { return *diffuse_; }
    ColorOperator& specular() { return *specular_; }
    Vector3FloatOperator& intensity() { return *intensity_; }
    Vector3FloatOperator& attenuation() { return *attenuation_; }
    IntOperator& enabled() { return *enabled_; }

protected:
    // The set-up of applyLight; returns the GL light it took, or 0 when none.
    GLenum setUpLight();

private:
    ColorOperator* ambient_ = bind<ColorOperator>("ambient");
    ColorOperator* diffuse_ = bind<ColorOperator>("diffuse");
    ColorOperator* specular_ = bind<ColorOperator>("specular");
    Vector3FloatOperator* intensity_ = bind<Vector3FloatOperator>("intensity");
    Vector3FloatOperator* attenuation_ = bind<Vector3FloatOperator>("attenuation");
    IntOperator* enabled_ = bind<IntOperator>("enabled");
};

}  // namespace qf
