#pragma once

#include <vector>

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "spline/spline_operator.h"

namespace qf {

// A lazily filled piecewise-linear copy of its input over start .. start + length: each of the
// segments + 1 sample points is evaluated on first use and kept until the revision of the
// input or of a parameter changes. Parameters before the range give the first sample, after it
// the last.
class SplineCache : public SplineOperator {
public:
    int32_t getType() const override { return type_id::SplineCache; }
    void process() override;
    Vec3 evaluate(float t) override;

    FloatOperator& start() { return *startParam_; }
    FloatOperator& length() { return *lengthParam_; }
    IntOperator& segments() { return *segmentsParam_; }

private:
    struct Entry {
        bool valid = false;
        Vec3 point;
    };
    const Vec3& entry(int32_t i, float t, SplineOperator& source);

    FloatOperator* startParam_ = bind<FloatOperator>("start");
    FloatOperator* lengthParam_ = bind<FloatOperator>("length");
    IntOperator* segmentsParam_ = bind<IntOperator>("segments");

    float start_ = 0.0f;
    float length_ = 1.0f;
    int32_t segments_ = 10;
    float invLength_ = 1.0f;
    float invSegments_ = 1.0f;
    // Revisions the entries were built for: input, start, length, segments.
    int32_t stamps_[4] = {-1, -1, -1, -1};
    std::vector<Entry> entries_;  // segments + 1 sample points
};

}  // namespace qf
