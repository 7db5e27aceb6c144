#pragma once

#include "scalar/math_operator.h"

namespace qf {

class FloatArray;

// Chases or moves towards a target set by trigger records. Inputs: one or more trigger arrays
// (the ten-element records of ArrayInterpolationTrigger), then, last, a scalar giving the time.
// It advances once per computation, so its time step is the time between two computations.
// Any other wiring resets it to 0.
class MathInterpolator : public MathOperator {
public:
    // Modes: kChase follows target with a spring; the others are timed moves.
    static constexpr int32_t kChase = -1;
    static constexpr int32_t kLinear = 5;
    static constexpr int32_t kEaseOut = 6;
    static constexpr int32_t kEaseIn = 7;
    static constexpr int32_t kEaseInOut = 8;

    int32_t getType() const override { return type_id::MathInterpolator; }
    void process() override;

    float target() const { return target_; }
    int32_t mode() const { return mode_; }
    float velocity() const { return velocity_; }    // value units per time unit
    float stiffness() const { return stiffness_; }  // chase acceleration
    float startValue() const { return startValue_; }
    float startTime() const { return startTime_; }
    float duration() const { return duration_; }  // time units

private:
    void reset();
    // Applies one trigger record (elements 2 and 6 are a.x and b.x) at time t.
    void trigger(const FloatArray& record, float t);
    void chase(float dt);
    void move(float t);

    float lastTime_ = -99999.0f;  // time of the previous computation
    float target_ = 0.0f;
    int32_t mode_ = kChase;
    float velocity_ = 0.0f;
    float stiffness_ = 0.0f;
    float startValue_ = 0.0f;
    float startTime_ = 0.0f;
    float duration_ = 0.0f;
};

}  // namespace qf
