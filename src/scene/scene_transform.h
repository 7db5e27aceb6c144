#pragma once

#include "base/matrix4.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// Places its single subtree with a model matrix: scaled and rotated about pivot, then
// translated. Its scale also multiplies the context's scale for the programs below.
class SceneTransform : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SceneTransform; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;

    const Matrix4& modelMatrix() const { return modelMatrix_; }

    Vector3FloatOperator& translation() { return *translation_; }
    Vector3FloatOperator& rotation() { return *rotation_; }
    Vector3FloatOperator& scale() { return *scale_; }
    Vector3FloatOperator& pivot() { return *pivot_; }

private:
    Vector3FloatOperator* translation_ = bind<Vector3FloatOperator>("translation");
    Vector3FloatOperator* rotation_ = bind<Vector3FloatOperator>("rotation");
    Vector3FloatOperator* scale_ = bind<Vector3FloatOperator>("scale");
    Vector3FloatOperator* pivot_ = bind<Vector3FloatOperator>("pivot");

    Matrix4 modelMatrix_;
};

// Draws input with the modelview multiplied by model and the context's scale multiplied by
// scale, both restored afterwards.
void drawWithModelMatrix(Operator* input, const Matrix4& model, const Vec3& scale,
                         SceneRenderContext& ctx);

}  // namespace qf
