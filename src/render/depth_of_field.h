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
    FloatOperator* focusDistance_ = addParameter<FloatOperator>("focusDistance");  // eye distance
    FloatOperator* focusRange_ = addParameter<FloatOperator>("focusRange");        // eye distance
    // (near, far) clip planes of the camera that drew the depth
    Vector2FloatOperator* clipPlanes_ = addParameter<Vector2FloatOperator>("clipPlanes");
};

}  // namespace qf
