#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// The front material for its subtrees, optionally with colour material (vertex colours drive
// the diffuse colour) and a separate blend function.
class Material : public SceneOperator {
public:
    int32_t getType() const override { return type_id::Material; }
    void draw(SceneRenderContext& ctx) override;

    ColorOperator& ambient() { return *ambient_; }
    ColorOperator& diffuse() { return *diffuse_; }
    ColorOperator& specular() { return *specular_; }
    ColorOperator& emission() { return *emission_; }
    FloatOperator& shininess() { return *shininess_; }
    IntOperator& colorMaterial() { return *colorMaterial_; }
    IntOperator& blendSrcRgb() { return *blendSrcRgb_; }
    IntOperator& blendSrcAlpha() { return *blendSrcAlpha_; }
    IntOperator& blendDstRgb() { return *blendDstRgb_; }
    IntOperator& blendDstAlpha() { return *blendDstAlpha_; }
    IntOperator& blend() { return *blend_; }

private:
    ColorOperator* ambient_ = bind<ColorOperator>("ambient");
    ColorOperator* diffuse_ = bind<ColorOperator>("diffuse");
    ColorOperator* specular_ = bind<ColorOperator>("specular");
    ColorOperator* emission_ = bind<ColorOperator>("emission");
    FloatOperator* shininess_ = bind<FloatOperator>("shininess");
    IntOperator* colorMaterial_ = bind<IntOperator>("colorMaterial");
    // GL blend factors, stored source colour, source alpha, destination colour, destination
    // alpha: not in glBlendFuncSeparate's argument order.
    IntOperator* blendSrcRgb_ = bind<IntOperator>("blendSrcRgb");
    IntOperator* blendSrcAlpha_ = bind<IntOperator>("blendSrcAlpha");
    IntOperator* blendDstRgb_ = bind<IntOperator>("blendDstRgb");
    IntOperator* blendDstAlpha_ = bind<IntOperator>("blendDstAlpha");
    IntOperator* blend_ = bind<IntOperator>("blend");
};

}  // namespace qf
