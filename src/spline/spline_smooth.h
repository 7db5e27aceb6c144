#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "spline/spline_operator.h"

namespace qf {

// A moving average of its input: the mean of sampleCount points spaced sampleSpacing apart
// and centred on t.
class SplineSmooth : public SplineOperator {
public:
    int32_t getType() const override { return type_id::SplineSmooth; }
    void process() override;
    Vec3 evaluate(float t) override;

    IntOperator& sampleCount() { return *sampleCountParam_; }
    FloatOperator& sampleSpacing() { return *sampleSpacingParam_; }

private:
    IntOperator* sampleCountParam_ = bind<IntOperator>("sampleCount");
    FloatOperator* sampleSpacingParam_ = bind<FloatOperator>("sampleSpacing");

    int32_t sampleCount_ = 0;
    float sampleSpacing_ = 0.0f;
    float invCount_ = 0.0f;  // 1 / sampleCount_
};

}  // namespace qf
