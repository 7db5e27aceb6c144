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
    // 0 front faces drawn, back culled; 1 the reverse; 2 both drawn, no culling.
    IntOperator* faces_ = addParameter<IntOperator>("faces");
    IntOperator* polygonMode_ =
        addParameter<IntOperator>("polygonMode");  // 0 points, 1 lines, else fill
    IntOperator* alphaTest_ = addParameter<IntOperator>("alphaTest");  // non-zero: alpha test on
    IntOperator* alphaFunc_ = addParameter<IntOperator>("alphaFunc");  // GL comparison function
    FloatOperator* alphaRef_ = addParameter<FloatOperator>("alphaRef");
    FloatOperator* lineWidth_ = addParameter<FloatOperator>("lineWidth");  // pixels
};

}  // namespace qf
