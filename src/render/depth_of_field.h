#pragma once

#include "core/float_operator.h"
#include "core/vector_parameters.h"
#include "render/single_pass_effect.h"

namespace qf {

// Blends a sharp picture (input 0, with its depth texture) with a blurred one (input 1) by each
// pixel's distance from the focus: sharp at focusDistance, blurred from focusRange away on.
class DepthOfField : public SinglePassEffect {
public:
    DepthOfField();
    int32_t getType() const override { return type_id::DepthOfField; }

protected:
    PassTextures passTextures() override;
    void setUniforms(const ShaderProgram& program) override;

private:
    FloatOperator* focusDistance_ = bind<FloatOperator>("focusDistance");
    FloatOperator* focusRange_ = bind<FloatOperator>("focusRange");
    Vector2FloatOperator* clipPlanes_ = bind<Vector2FloatOperator>("clipPlanes");
};

}  // namespace qf
