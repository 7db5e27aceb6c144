#include "spline/spline_smooth.h"

#include "spline/spline_limits.h"

namespace qf {

void SplineSmooth::process() {
    if (!dirty_) return;
    clearDirty();
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return;
    source->process();
    sampleCount_ = clampCount(sampleCountParam_->getValue(), kMaxSplineSmoothSamples);
    sampleSpacing_ = sampleSpacingParam_->getValue();
    invCount_ = sampleCount_ > 0 ? 1.0f / static_cast<float>(sampleCount_) : 0.0f;
}

Vec3 SplineSmooth::evaluate(float t) {
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return {};
    // Processed before the count is tested: a count cached before the parameter changed
    // would either hide the curve for good or average zero samples.
    process();
    if (sampleCount_ <= 0) return {};
    // Smoothing over smoothing multiplies the samples: each level counts its own.
    spendWork(sampleCount_);
    float c = t - static_cast<float>(sampleCount_ - 1) * sampleSpacing_ * 0.5f;
    Vec3 sum;
    for (int32_t i = 0; i < sampleCount_; ++i) {
        sum += source->evaluate(c);
        c += sampleSpacing_;
    }
    return sum * invCount_;
}

}  // namespace qf
