#include "core/family_factories.h"
#include "spline/spline_add.h"
#include "spline/spline_cache.h"
#include "spline/spline_line.h"
#include "spline/spline_noise.h"
#include "spline/spline_smooth.h"
#include "spline/spline_transform.h"

namespace qf {

std::unique_ptr<Operator> createSplineOperator(int32_t typeId) {
    switch (typeId) {
        case 39:
            return std::make_unique<SplineNoise>();
        case 62:
            return std::make_unique<SplineCache>();
        case 67:
            return std::make_unique<SplineTransform>();
        case 74:
            return std::make_unique<SplineSmooth>();
        case 79:
            return std::make_unique<SplineAdd>();
        case 80:
            return std::make_unique<SplineLine>();
        default:
            return nullptr;
    }
}

}  // namespace qf
