#pragma once

#include <vector>

#include "base/matrix4.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// Draws its single subtree count times, copy k under step^k with step = T·R·S, so copy 0 sits
// where the input does. Every copy also multiplies the context's scale by `scale` once.
class SceneMultiply : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SceneMultiply; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;

    // Model matrices of the copies built by the last process with a count of at least 1.
    const std::vector<Matrix4>& copies() const { return copies_; }

    IntOperator& count() { return *count_; }
    Vector3FloatOperator& translation() { return *translation_; }
    Vector3FloatOperator& rotation() { return *rotation_; }
    Vector3FloatOperator& scale() { return *scale_; }

private:
    IntOperator* count_ = bind<IntOperator>("count");
    Vector3FloatOperator* translation_ = bind<Vector3FloatOperator>("translation");
    Vector3FloatOperator* rotation_ = bind<Vector3FloatOperator>("rotation");
    Vector3FloatOperator* scale_ = bind<Vector3FloatOperator>("scale");

    // The copies are kept as their matrices and the scale they were built with: drawing one is
    // the SceneTransform draw with that matrix and scale.
    std::vector<Matrix4> copies_;
    Vec3 copyScale_{1.0f, 1.0f, 1.0f};
};

}  // namespace qf
