/*
 * Builds the table of spline classes at compile time and hands it to the factory under the spline
 * family.
 */
#include "spline/spline_classes.h"

#include "core/family_factories.h"
#include "core/operator_factory.h"
#include "spline/spline_add.h"
#include "spline/spline_cache.h"
#include "spline/spline_line.h"
#include "spline/spline_noise.h"
#include "spline/spline_smooth.h"
#include "spline/spline_transform.h"

namespace qf {

namespace {

// The included rows become the table's entries through the macro defined inside the braces; a
// missing or repeated class stops the build at the assertion below.
constexpr FamilyEntry kSplineClasses[] = {
#define QF_CLASS_Spline(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kSplineClasses, Family::Spline),
              "the table holds every spline class of the class list once, and no other");

}  // namespace

void registerSplineFamily() {
    registerFamily(Family::Spline, kSplineClasses);
}

}  // namespace qf
