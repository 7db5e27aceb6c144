#pragma once

#include "core/float_operator.h"
#include "render/post_effect.h"
#include "render/shader_program.h"

namespace qf {

// Sobel edge magnitude, |gx| + |gy| per channel scaled by intens, over the neighbours rx / 100
// texture units apart; the output is opaque.
class fxDetectEdgesSobel : public PostEffect {
public:
    fxDetectEdgesSobel() : PostEffect(1) {}
    int32_t getType() const override { return type_id::fxDetectEdgesSobel; }

protected:
    void renderPass() override;

private:
    FloatOperator* intens_ = addParameter<FloatOperator>("intens");
    FloatOperator* rx_ = addParameter<FloatOperator>("rx");  // 1/100 of the texture size
    ShaderProgram program_;
};

}  // namespace qf
