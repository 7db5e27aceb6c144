#pragma once

#include "core/float_operator.h"
#include "render/single_pass_effect.h"

namespace qf {

// Sobel edge magnitude, |gx| + |gy| per channel scaled by intens, over the neighbours rx / 100
// texture units apart; the output is opaque.
class fxDetectEdgesSobel : public SinglePassEffect {
public:
    fxDetectEdgesSobel();
    int32_t getType() const override { return type_id::fxDetectEdgesSobel; }

protected:
    void setUniforms(const ShaderProgram& program) override;

private:
    FloatOperator* intens_ = bind<FloatOperator>("intens");
    FloatOperator* rx_ = bind<FloatOperator>("rx");
};

}  // namespace qf
