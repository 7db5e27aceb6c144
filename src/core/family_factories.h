#pragma once

// Each family lists its classes in a table of type ids and constructors and registers the table
// with the factory (core/operator_factory.h), which falls back to a schema-driven placeholder
// for families a program does not register. A family's table is made from the class list
// (core/family_rows.h):
//
//   constexpr FamilyEntry kScalarClasses[] = {
//   #define QF_CLASS_Scalar(id, Name) QF_FAMILY_ENTRY(Name)
//   #include "core/family_rows.h"
//   };
//   static_assert(coversFamily(kScalarClasses, Family::Scalar));

#include <cstdint>
#include <memory>
#include <span>

#include "core/class_ids.h"

namespace qf {

class Operator;

struct FamilyEntry {
    int32_t typeId;
    std::unique_ptr<Operator> (*create)();
};

template <class T>
std::unique_ptr<Operator> makeOperator() {
    return std::make_unique<T>();
}

#define QF_FAMILY_ENTRY(Name) FamilyEntry{type_id::Name, &makeOperator<Name>},

// Whether the table holds every class of the family once, and nothing else.
constexpr bool coversFamily(std::span<const FamilyEntry> table, Family family) {
    if (table.size() != classCount(family)) return false;
    for (size_t i = 0; i < table.size(); ++i) {
        const int32_t id = table[i].typeId;
        if (id < kFirstTypeId || id > kLastTypeId || familyOf(id) != family) return false;
        if (!table[i].create) return false;
        for (size_t j = 0; j < i; ++j) {
            if (table[j].typeId == id) return false;
        }
    }
    return true;
}

// The entry's new operator for typeId, or null when the table has no such id.
std::unique_ptr<Operator> createFromTable(std::span<const FamilyEntry> table, int32_t typeId);

}  // namespace qf
