#pragma once

#include "core/int_operator.h"
#include "scene/scene_operator.h"

namespace qf {

// Depth test and depth writes for its single subtree in the final pass.
class ZBuffer : public SceneOperator {
public:
    int32_t getType() const override { return type_id::ZBuffer; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;

    IntOperator& depthMode() { return *depthMode_; }
    IntOperator& depthFunc() { return *depthFunc_; }

private:
    // 0 test and write; 1 test only; 2 no test; anything else leaves both as they are.
    IntOperator* depthMode_ = addParameter<IntOperator>("depthMode");
    IntOperator* depthFunc_ = addParameter<IntOperator>("depthFunc");  // GL comparison function
};

}  // namespace qf
