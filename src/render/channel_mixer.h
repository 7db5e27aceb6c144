#pragma once

#include "core/vector_parameters.h"
#include "render/single_pass_effect.h"

namespace qf {

// Each output channel is the input colour dotted with a vector of its own, plus an offset.
class ChannelMixer : public SinglePassEffect {
public:
    ChannelMixer();
    int32_t getType() const override { return type_id::ChannelMixer; }

protected:
    void setUniforms(const ShaderProgram& program) override;

private:
    Vector4FloatOperator* mulR_ = bind<Vector4FloatOperator>("mulR");
    Vector4FloatOperator* mulG_ = bind<Vector4FloatOperator>("mulG");
    Vector4FloatOperator* mulB_ = bind<Vector4FloatOperator>("mulB");
    Vector4FloatOperator* mulA_ = bind<Vector4FloatOperator>("mulA");
    Vector4FloatOperator* add_ = bind<Vector4FloatOperator>("add");
};

}  // namespace qf
