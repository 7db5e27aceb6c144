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
    IntOperator* depthMode_ = bind<IntOperator>("depthMode");
    IntOperator* depthFunc_ = bind<IntOperator>("depthFunc");
};

}  // namespace qf
