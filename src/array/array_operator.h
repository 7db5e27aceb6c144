#pragma once

#include "array/float_array.h"
#include "core/operator.h"

namespace qf {

// Base of the array family: an operator whose result is one FloatArray it owns. Consumers
// compute it when isDirty() says so, then read getArray().
class ArrayOperator : public Operator {
public:
    explicit ArrayOperator(int32_t count) : array_(count) {}

    // Sizes the array to its source and zeroes it. Every concrete class overrides this.
    void process() override;
    // Sizes the array to its source before passing the wave on.
    void invalidate() override;

    virtual int32_t getCount() const { return array_.count(); }
    virtual FloatArray& getArray() { return array_; }
    // Resizes to the first input's count, or to 512 without one. A first input that is not
    // an array counts as no input. The concrete classes size themselves and override this
    // with nothing.
    virtual void resizeToSource();

protected:
    // Resizes the result to n elements (none for n <= 0), counting them against the show's
    // memory budget first.
    void resizeArray(int32_t n);

    FloatArray array_;
};

// The array behind an operator, or null when it is not one: a stream that wires, say, a
// scalar where an array belongs reads as "no array" rather than crashing.
ArrayOperator* asArray(Operator* op);

}  // namespace qf
