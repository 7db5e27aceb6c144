/*
 * Declares a scene node whose fog parameters are bound by name and read when it draws in the final
 * pass.
 */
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
    IntOperator* fogMode_ = bind<IntOperator>("fogMode");
    ColorOperator* fogColor_ = bind<ColorOperator>("fogColor");
    // Used by GL's exponential modes; a negative value is not applied.
    FloatOperator* density_ = bind<FloatOperator>("density");
    // Start and end are eye distances that GL uses in linear mode alone.
    FloatOperator* fogStart_ = bind<FloatOperator>("fogStart");
    FloatOperator* fogEnd_ = bind<FloatOperator>("fogEnd");
};

}  // namespace qf
