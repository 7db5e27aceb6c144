/*
 * Declares a scene node whose parameters are bound by name and read afresh when it draws; the
 * accessors hand out the same bound operators by reference. Eye and target each get an offset
 * added, and the near-plane rectangle comes from field of view, aspect, zoom and shift together.
 */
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
    [[maybe_unused]] IntOperator* unused1_ = bind<IntOperator>("unused1");
    Vector3FloatOperator* eye_ = bind<Vector3FloatOperator>("eye");
    Vector3FloatOperator* target_ = bind<Vector3FloatOperator>("target");
    FloatOperator* roll_ = bind<FloatOperator>("roll");
    [[maybe_unused]] Vector3FloatOperator* unused2_ = bind<Vector3FloatOperator>("unused2");
    // In degrees; the near plane's full height is nearPlane * tan(angle), so 45 gives a height
    // equal to nearPlane.
    FloatOperator* fieldOfView_ = bind<FloatOperator>("fieldOfView");
    // Divides the half extents of the view: 2 shows half the width and height.
    Vector2FloatOperator* zoom_ = bind<Vector2FloatOperator>("zoom");
    // In half extents: x = 1 puts the view's centre where the right edge is at zoom 1 without
    // shift.
    Vector2FloatOperator* lensShift_ = bind<Vector2FloatOperator>("lensShift");
    // Width over height, taken from here and not from the viewport.
    FloatOperator* aspect_ = bind<FloatOperator>("aspect");
    // Bit 0 clears colour, bit 1 depth; 0 clears nothing.
    IntOperator* clearFlags_ = bind<IntOperator>("clearFlags");
    ColorOperator* clearColor_ = bind<ColorOperator>("clearColor");
    FloatOperator* nearPlane_ = bind<FloatOperator>("nearPlane");
    FloatOperator* farPlane_ = bind<FloatOperator>("farPlane");
    Vector3FloatOperator* eyeOffset_ = bind<Vector3FloatOperator>("eyeOffset");
    Vector3FloatOperator* targetOffset_ = bind<Vector3FloatOperator>("targetOffset");
};

}  // namespace qf
