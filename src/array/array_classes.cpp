/*
 * Expands the shared class rows into a compile-time table of array entries, checks at build time
 * that it matches the family's class list, and passes it to the operator factory when
 * registerArrayFamily() is called.
 */
#include "array/array_classes.h"

#include "array/array_constant.h"
#include "array/array_fft.h"
#include "array/array_fifo.h"
#include "array/array_interpolation_trigger.h"
#include "core/family_factories.h"
#include "core/operator_factory.h"

namespace qf {

namespace {

constexpr FamilyEntry kArrayClasses[] = {
#define QF_CLASS_Array(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kArrayClasses, Family::Array),
              "the table holds every array class of the class list once, and no other");

}  // namespace

void registerArrayFamily() {
    registerFamily(Family::Array, kArrayClasses);
}

}  // namespace qf
