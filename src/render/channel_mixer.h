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
    Vector4FloatOperator* mulR_ = addParameter<Vector4FloatOperator>("mulR");
    Vector4FloatOperator* mulG_ = addParameter<Vector4FloatOperator>("mulG");
    Vector4FloatOperator* mulB_ = addParameter<Vector4FloatOperator>("mulB");
    Vector4FloatOperator* mulA_ = addParameter<Vector4FloatOperator>("mulA");
    Vector4FloatOperator* add_ =
        addParameter<Vector4FloatOperator>("add");  // per channel r, g, b, a
};

}  // namespace qf
