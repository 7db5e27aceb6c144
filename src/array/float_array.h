#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace qf {

// A counted run of floats: samples, spectra, histories and trigger records.
class FloatArray {
public:
    FloatArray() = default;
    // n elements, all 0. A negative n gives an empty array.
    explicit FloatArray(int32_t n);

    // Keeps the elements when n equals the count; otherwise replaces the storage with n new
    // elements (none for n <= 0). New elements are 0, though callers overwrite them anyway.
    void resize(int32_t n);

    int32_t count() const { return count_; }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    std::span<float> elements() { return {data_.get(), static_cast<size_t>(count_)}; }
    std::span<const float> elements() const { return {data_.get(), static_cast<size_t>(count_)}; }
    float& operator[](int32_t i) { return data_[static_cast<size_t>(i)]; }
    float operator[](int32_t i) const { return data_[static_cast<size_t>(i)]; }

private:
    int32_t count_ = 0;
    std::unique_ptr<float[]> data_;  // null when count_ is 0
};

}  // namespace qf
