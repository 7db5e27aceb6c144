#include "array/array_constant.h"
#include "array/array_fft.h"
#include "array/array_fifo.h"
#include "array/array_interpolation_trigger.h"
#include "core/family_factories.h"

namespace qf {

std::unique_ptr<Operator> createArrayOperator(int32_t typeId) {
    switch (typeId) {
        case 54: return std::make_unique<ArrayFFT>();
        case 55: return std::make_unique<ArrayConstant>();
        case 56: return std::make_unique<ArrayFIFO>();
        case 77: return std::make_unique<ArrayInterpolationTrigger>();
        default: return nullptr;
    }
}

}  // namespace qf
