#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/point_light.h"

namespace qf {

class RenderTarget;

// A point light narrowed to a cone, which can cast shadows: with `shadow` on and a RenderTarget
// among its inputs, the scene is drawn from the light into that target's depth texture before
// the final pass, and normal-mapped surfaces darken where the map says the light is hidden.
// Its other inputs are drawn as a group, as a point light's are.
class SpotLight : public PointLight {
public:
    int32_t getType() const override { return type_id::SpotLight; }
    void draw(SceneRenderContext& ctx) override;
    // The point light's set-up, then the cone; returns nothing, as the base does.
    void applyLight() override;

    Vector3FloatOperator& direction() { return *direction_; }
    FloatOperator& cutoff() { return *cutoff_; }
    FloatOperator& exponent() { return *exponent_; }
    IntOperator& shadow() { return *shadow_; }

private:
    // The first input that is a RenderTarget: where the shadow map is drawn.
    RenderTarget* shadowTarget() const;

    Vector3FloatOperator* direction_ = bind<Vector3FloatOperator>("direction");
    FloatOperator* cutoff_ = bind<FloatOperator>("cutoff");
    FloatOperator* exponent_ = bind<FloatOperator>("exponent");
    IntOperator* shadow_ = bind<IntOperator>("shadow");
    GLenum lastLight_ = 0;  // the GL light of the last set-up, 0 for none
};

}  // namespace qf
