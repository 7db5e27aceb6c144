#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// Fixed-function fog over its subtrees in the final pass.
class Fog : public SceneOperator {
public:
    int32_t getType() const override { return type_id::Fog; }
    void draw(SceneRenderContext& ctx) override;

    IntOperator& fogMode() { return *fogMode_; }
    ColorOperator& fogColor() { return *fogColor_; }
    FloatOperator& density() { return *density_; }
    FloatOperator& fogStart() { return *fogStart_; }
    FloatOperator& fogEnd() { return *fogEnd_; }

private:
    IntOperator* fogMode_ = addParameter<IntOperator>("fogMode");  // GL_LINEAR, GL_EXP or GL_EXP2
    ColorOperator* fogColor_ = addParameter<ColorOperator>("fogColor");
    FloatOperator* density_ = addParameter<FloatOperator>("density");  // exponential modes
    FloatOperator* fogStart_ =
        addParameter<FloatOperator>("fogStart");                     // linear mode, eye distance
    FloatOperator* fogEnd_ = addParameter<FloatOperator>("fogEnd");  // linear mode, eye distance
};

}  // namespace qf
