#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scene/scene_operator.h"

namespace qf {

// Clears the destination, loads the projection and the view for its single subtree. The
// projection and the view are loaded, not pushed: they hold after the camera's draw.
class Camera : public SceneOperator {
public:
    int32_t getType() const override { return type_id::Camera; }
    void draw(SceneRenderContext& ctx) override;

    Vector3FloatOperator& eye() { return *eye_; }
    Vector3FloatOperator& target() { return *target_; }
    FloatOperator& roll() { return *roll_; }
    FloatOperator& fieldOfView() { return *fieldOfView_; }
    Vector2FloatOperator& zoom() { return *zoom_; }
    Vector2FloatOperator& lensShift() { return *lensShift_; }
    FloatOperator& aspect() { return *aspect_; }
    IntOperator& clearFlags() { return *clearFlags_; }
    ColorOperator& clearColor() { return *clearColor_; }
    FloatOperator& nearPlane() { return *nearPlane_; }
    FloatOperator& farPlane() { return *farPlane_; }
    Vector3FloatOperator& eyeOffset() { return *eyeOffset_; }
    Vector3FloatOperator& targetOffset() { return *targetOffset_; }

private:
    [[maybe_unused]] IntOperator* unused1_ =
        addParameter<IntOperator>("unused1");  // read, never used
    Vector3FloatOperator* eye_ = addParameter<Vector3FloatOperator>("eye");
    Vector3FloatOperator* target_ = addParameter<Vector3FloatOperator>("target");
    FloatOperator* roll_ = addParameter<FloatOperator>("roll");  // radians about the view direction
    [[maybe_unused]] Vector3FloatOperator* unused2_ = addParameter<Vector3FloatOperator>("unused2");
    // H = near · tan(fieldOfView): the frustum's full height, not its half, is near · tan.
    FloatOperator* fieldOfView_ = addParameter<FloatOperator>("fieldOfView");  // degrees
    Vector2FloatOperator* zoom_ = addParameter<Vector2FloatOperator>("zoom");
    Vector2FloatOperator* lensShift_ =
        addParameter<Vector2FloatOperator>("lensShift");             // half-extents
    FloatOperator* aspect_ = addParameter<FloatOperator>("aspect");  // width / height
    IntOperator* clearFlags_ =
        addParameter<IntOperator>("clearFlags");  // bit 0 colour, bit 1 depth
    ColorOperator* clearColor_ = addParameter<ColorOperator>("clearColor");
    FloatOperator* nearPlane_ = addParameter<FloatOperator>("nearPlane");
    FloatOperator* farPlane_ = addParameter<FloatOperator>("farPlane");
    Vector3FloatOperator* eyeOffset_ = addParameter<Vector3FloatOperator>("eyeOffset");
    Vector3FloatOperator* targetOffset_ = addParameter<Vector3FloatOperator>("targetOffset");
};

}  // namespace qf
