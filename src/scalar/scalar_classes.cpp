/*
 * Builds the scalar family's table at compile time, by including the class rows under a macro that
 * turns each Scalar row into a factory entry, and hands it to the factory on registration.
 */
#include "scalar/scalar_classes.h"

#include "core/family_factories.h"
#include "core/float_adapters.h"
#include "core/float_operator.h"
#include "core/local_time.h"
#include "core/operator_factory.h"
#include "scalar/clamp.h"
#include "scalar/math_interpolator.h"
#include "scalar/multiply.h"
#include "scalar/noise.h"
#include "scalar/sub.h"
#include "scalar/sum.h"
#include "scalar/switch_float.h"
#include "scalar/threshold.h"

namespace qf {

namespace {

constexpr FamilyEntry kScalarClasses[] = {
#define QF_CLASS_Scalar(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
// The table is constexpr so that this check runs in the compiler: a mismatch stops the build
// instead of surfacing at load.
static_assert(coversFamily(kScalarClasses, Family::Scalar),
              "the table holds every scalar class of the class list once, and no other");

}  // namespace

void registerScalarFamily() {
    registerFamily(Family::Scalar, kScalarClasses);
}

}  // namespace qf
