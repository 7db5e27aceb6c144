/*
 * Declares a scene node that holds render-state parameters, bound by name and read on each draw.
 */
#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "scene/scene_operator.h"

namespace qf {

// Face culling, polygon mode, alpha test and line width for its subtrees.
class DrawStyle : public SceneOperator {
public:
    int32_t getType() const override { return type_id::DrawStyle; }
    void draw(SceneRenderContext& ctx) override;

    IntOperator& faces() { return *faces_; }
    IntOperator& polygonMode() { return *polygonMode_; }
    IntOperator& alphaTest() { return *alphaTest_; }
    IntOperator& alphaFunc() { return *alphaFunc_; }
    FloatOperator& alphaRef() { return *alphaRef_; }
    FloatOperator& lineWidth() { return *lineWidth_; }

private:
    // 1 draws back faces, 2 both sides; other values draw front faces.
    IntOperator* faces_ = bind<IntOperator>("faces");
    IntOperator* polygonMode_ = bind<IntOperator>("polygonMode");
    IntOperator* alphaTest_ = bind<IntOperator>("alphaTest");
    // A GL comparison constant; one that GL would refuse leaves the function in force unchanged.
    IntOperator* alphaFunc_ = bind<IntOperator>("alphaFunc");
    FloatOperator* alphaRef_ = bind<FloatOperator>("alphaRef");
    // A width GL would refuse is not applied.
    FloatOperator* lineWidth_ = bind<FloatOperator>("lineWidth");
};

}  // namespace qf
