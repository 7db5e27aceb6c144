#include "array/array_constant.h"
#include "array/array_fft.h"
#include "array/array_fifo.h"
#include "array/array_interpolation_trigger.h"
#include "core/family_factories.h"

namespace qf {

namespace {

constexpr FamilyEntry kArrayClasses[] = {
#define QF_CLASS_Array(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kArrayClasses, Family::Array),
              "the table holds every array class of the class list once, and no other");

}  // namespace

std::unique_ptr<Operator> createArrayOperator(int32_t typeId) {
    return createFromTable(kArrayClasses, typeId);
}

}  // namespace qf
