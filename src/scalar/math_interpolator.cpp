#include "scalar/math_interpolator.h"

#include <cmath>

#include "array/array_operator.h"
#include "base/scalar_math.h"
#include "scalar/runtime_random.h"

namespace qf {

namespace {

constexpr float kHalfPi = 1.5708f;  // the authored value, like PI

// sin of a single-precision angle, rounded back to single precision.
float sinf32(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

}  // namespace

void MathInterpolator::reset() {
    value_ = 0.0f;
    target_ = 0.0f;
    velocity_ = 0.0f;
    stiffness_ = 0.0f;
    startValue_ = 0.0f;
    startTime_ = 0.0f;
    duration_ = 0.0f;
    mode_ = kChase;
}

void MathInterpolator::process() {
    if (!dirty_) return;
    clearDirty();
    const int32_t n = inputCount();
    FloatOperator* clock = n >= 2 ? asScalar(input(n - 1)) : nullptr;
    if (!clock) {
        reset();
        return;
    }

    const float t = clock->getValue();
    const float dt = t - lastTime_;
    // A backward jump of the time keeps the progress of a timed move.
    if (dt < 0.0f) startTime_ -= lastTime_ - t;
    lastTime_ = t;

    for (int32_t i = 0; i < n - 1; ++i) {
        ArrayOperator* source = asArray(input(i));
        if (source && source->isDirty()) source->process();
        if (!source || source->getCount() < 10) {
            reset();
            return;
        }
        trigger(source->getArray(), t);
    }

    if (mode_ < 0) {
        chase(dt);
    } else {
        move(t);
    }
}

void MathInterpolator::trigger(const FloatArray& record, float t) {
    if (std::fabs(record[0]) <= 0.001f) return;
    const int32_t kind = truncToInt(record[1]);
    if (static_cast<uint32_t>(kind) > 8) return;  // negative kinds are ignored as well
    const float ax = record[2];
    const float bx = record[6];
    // A random offset up to b.x, drawn only by the kinds that use it.
    auto randomOffset = [bx] { return static_cast<float>(runtimeRand()) * bx / 32768.0f; };

    switch (kind) {
        case 0:  // stop: a timed move in progress ends now
            velocity_ = 0.0f;
            stiffness_ = 0.0f;
            duration_ = t - startTime_;
            break;
        case 1:
            target_ = ax + randomOffset();
            break;
        case 2: {
            const float base = value_ + ax;
            target_ = base + randomOffset();
            break;
        }
        case 3:
            value_ = target_;
            break;
        case 4:
            stiffness_ = ax + randomOffset();
            mode_ = kChase;
            break;
        default:  // 5 to 8: a timed move from here
            startValue_ = value_;
            startTime_ = t;
            duration_ = ax + randomOffset();
            mode_ = kind;
            break;
    }
}

void MathInterpolator::chase(float dt) {
    const float h = std::fabs(velocity_);
    float s = h * velocity_;  // braking distance
    if (std::fabs(stiffness_) > 0.001f) s /= stiffness_;
    const float err = target_ - (value_ + s);  // distance left after braking
    const float absErr = std::fabs(err);
    const float dir = absErr > 0.5f ? (err > 0.0f ? 1.0f : -1.0f) : 0.0f;
    const float drive = dir * stiffness_;
    const float damping = stiffness_ * velocity_ * 0.1f / (absErr + 1.0f);
    const float acc = drive - damping;
    if (std::fabs(acc) > 0.1f || h > 0.1f) {
        value_ += velocity_ * dt;  // moves with the old velocity
        velocity_ += acc * dt;
    } else {
        velocity_ = 0.0f;
    }
}

void MathInterpolator::move(float t) {
    float f = (t - startTime_) / duration_;
    if (!(f <= 1.0f)) return;  // past the end, or undefined: the value stays
    switch (mode_) {
        case kEaseOut:
            f = sinf32(PI - kHalfPi * f);
            break;
        case kEaseIn:
            f = sinf32(PI * 1.5f - kHalfPi * f) + 1.0f;
            break;
        case kEaseInOut:
            f = sinf32((1.5f - f) * PI) * 0.5f + 0.5f;
            break;
        default:
            break;  // linear
    }
    value_ = startValue_ + (target_ - startValue_) * f;
}

}  // namespace qf
