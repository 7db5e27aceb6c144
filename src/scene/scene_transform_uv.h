#pragma once

#include "base/matrix4.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// Multiplies the texture matrix of one unit (textureUnit 0..7), or of units 0 and 1
// (textureUnit negative), by T·R·S for its single subtree.
class SceneTransformUV : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SceneTransformUV; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;

    IntOperator& textureUnit() { return *textureUnit_; }
    Vector3FloatOperator& translation() { return *translation_; }
    Vector3FloatOperator& rotation() { return *rotation_; }
    Vector3FloatOperator& scale() { return *scale_; }

private:
    IntOperator* textureUnit_ = bind<IntOperator>("textureUnit");
    Vector3FloatOperator* translation_ = bind<Vector3FloatOperator>("translation");
    Vector3FloatOperator* rotation_ = bind<Vector3FloatOperator>("rotation");
    Vector3FloatOperator* scale_ = bind<Vector3FloatOperator>("scale");

    int32_t activeUnit_ = -1;
    Matrix4 uvMatrix_;
};

}  // namespace qf
