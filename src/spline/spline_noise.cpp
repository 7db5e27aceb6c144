#include "spline/spline_noise.h"

#include <algorithm>
#include <cmath>

#include "base/lattice_noise.h"
#include "spline/spline_limits.h"

namespace qf {

namespace {
// Seeds advance with 32-bit wrap-around, without signed overflow.
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

void SplineNoise::process() {
    if (!dirty_) return;
    controlPoints_.clear();
    const float spacing = spacing_->getValue();
    Vec3 axis = direction_->getComponents();
    axis.normalize();
    int32_t seed = seed_->getValue();
    const int32_t n = clampCount(pointCount_->getValue(), kMaxSplinePoints);
    const Vec3 a = amplitude_->getComponents();
    const Vec3 step = axis * spacing;
    holdResultBytes(int64_t{n} * static_cast<int64_t>(sizeof(Vec3) + 2 * sizeof(float)));
    spendWork(int64_t{n} * 8);
    for (int32_t j = 0; j < n; ++j) {
        const float r1 = hashNoise2(seed, 0);
        const float r2 = hashNoise2(wrapAdd(seed, 10000), 0);
        const float r3 = hashNoise2(wrapAdd(seed, 20000), 0);
        seed = wrapAdd(seed, 20000);  // the third value of point j is the first of point j + 1
        const Vec3 jitter{(2 * std::fabs(r1) - 1) * a.x, (2 * std::fabs(r2) - 1) * a.y,
                          (2 * std::fabs(r3) - 1) * a.z};
        controlPoints_.push_back(jitter + step * static_cast<float>(j));
    }
    const int32_t order = order_->getValue();
    builtOrder_ = order < 1 ? 0 : std::min(order, kMaxSplineOrder);
    knots_.clear();
    if (builtOrder_ > 0) {
        const float offset = knotOffset_->getValue();
        const int32_t knotCount = n + 2 * builtOrder_;
        for (int32_t i = 0; i < knotCount; ++i) knots_.push_back(static_cast<float>(i) + offset);
    }
    clearDirty();
}

Vec3 SplineNoise::evaluate(float t) {
    process();
    const auto n = static_cast<int32_t>(controlPoints_.size());
    if (n == 0 || builtOrder_ == 0) return {};
    const int32_t k = builtOrder_ - 1;  // degree
    // Outside the knot range every basis function is 0 (a NaN t is outside too).
    if (!(t >= knots_.front() && t < knots_.back())) return {};
    // The span m with knots[m] <= t < knots[m + 1]: only N(m - k .. m, k) can be non-zero.
    const auto m =
        static_cast<int32_t>(std::upper_bound(knots_.begin(), knots_.end(), t) - knots_.begin()) -
        1;
    // Cox-de Boor, level by level, in place: basis[j] holds N(m - k + j, level). Each non-zero
    // term is the recursion's own product of a float quotient and a float basis value, so the
    // result equals the full recursion; a zero basis value contributes nothing (also where a
    // degenerate knot pair would make its quotient undefined).
    float basis[kMaxSplineOrder] = {};
    basis[k] = 1.0f;
    const float* knot = knots_.data();
    for (int32_t level = 1; level <= k; ++level) {
        const int32_t last = n - 1 + k - level;  // higher functions feed no N(i, k) with i < n
        for (int32_t i = m - level; i <= m; ++i) {
            float& out = basis[i - (m - k)];
            if (i < 0 || i > last) {
                out = 0.0f;
                continue;
            }
            const float here = out;                                    // N(i, level - 1)
            const float next = i < m ? basis[i + 1 - (m - k)] : 0.0f;  // N(i + 1, level - 1)
            float value = 0.0f;
            if (here != 0.0f) {
                const float q = (t - knot[i]) / (knot[i + level] - knot[i]);
                value = q * here;
            }
            if (next != 0.0f) {
                const float q = (knot[i + level + 1] - t) / (knot[i + level + 1] - knot[i + 1]);
                value = value + q * next;
            }
            out = value;
        }
    }
    Vec3 sum;
    for (int32_t i = std::max(0, m - k); i <= std::min(m, n - 1); ++i) {
        sum += controlPoints_[static_cast<size_t>(i)] * basis[i - (m - k)];
    }
    return sum;
}

}  // namespace qf
