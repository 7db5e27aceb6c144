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
    // Points averaged, clamped to kMaxSplineSmoothSamples; 0 or less: no curve.
    IntOperator* sampleCountParam_ = addParameter<IntOperator>("sampleCount");
    FloatOperator* sampleSpacingParam_ =
        addParameter<FloatOperator>("sampleSpacing");  // parameter distance

    int32_t sampleCount_ = 0;
    float sampleSpacing_ = 0.0f;
    float invCount_ = 0.0f;  // 1 / sampleCount_
};

}  // namespace qf
