#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "render/single_pass_effect.h"

namespace qf {

// 19-tap blur along the line from a centre point through each pixel, brightened by glowFactor;
// the output is opaque.
class RenderRadialBlur : public SinglePassEffect {
public:
    RenderRadialBlur();
    int32_t getType() const override { return type_id::RenderRadialBlur; }

protected:
    void setUniforms(const ShaderProgram& program) override;

private:
    FloatOperator* glowFactor_ = bind<FloatOperator>("glowFactor");
    IntOperator* texelCount_ = bind<IntOperator>("texelCount");
    Vector2FloatOperator* center_ = bind<Vector2FloatOperator>("center");
    FloatOperator* scale_ = bind<FloatOperator>("scale");
    FloatOperator* bias_ = bind<FloatOperator>("bias");
};

// 1 / texelCount, the step between taps in texture coordinates. A count of 0 gives step 0 (every
// tap reads the pixel itself) instead of dividing by zero.
float blurStep(int32_t texelCount);

}  // namespace qf
