#include "core/family_factories.h"
#include "core/float_operator.h"
#include "scalar/clamp.h"
#include "scalar/float_adapters.h"
#include "scalar/local_time.h"
#include "scalar/math_interpolator.h"
#include "scalar/multiply.h"
#include "scalar/noise.h"
#include "scalar/sub.h"
#include "scalar/sum.h"
#include "scalar/switch_float.h"
#include "scalar/threshold.h"

namespace qf {

std::unique_ptr<Operator> createScalarOperator(int32_t typeId) {
    switch (typeId) {
        case 10: return std::make_unique<Float2Adapter>();
        case 11: return std::make_unique<Noise>();
        case 12: return std::make_unique<Multiply>();
        case 13: return std::make_unique<LocalTime>();
        case 14: return std::make_unique<FloatOperator>();
        case 51: return std::make_unique<Float4Adapter>();
        case 52: return std::make_unique<Sub>();
        case 53: return std::make_unique<Sum>();
        case 60: return std::make_unique<Clamp>();
        case 61: return std::make_unique<SwitchFloat>();
        case 75: return std::make_unique<MathInterpolator>();
        case 76: return std::make_unique<Threshold>();
        default: return nullptr;
    }
}

}  // namespace qf
