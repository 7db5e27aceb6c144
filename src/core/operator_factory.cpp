/*
 * Builds operators by looking a type id up twice: first in the schema for its family, then in the
 * table that family registered. An id the schema lacks yields null; an id it has but no table
 * serves yields a placeholder.
 */
#include "core/operator_factory.h"

#include "core/family_factories.h"
#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"

namespace qf {

namespace {
// Spline must stay the last Family enumerator, or gTables is too short for those after it.
constexpr size_t kFamilyCount = static_cast<size_t>(Family::Spline) + 1;  // the last family
// Indexed by Family; constant-initialised, so registering from a static initialiser is safe.
std::span<const FamilyEntry> gTables[kFamilyCount] = {};
}  // namespace

void registerFamily(Family family, std::span<const FamilyEntry> classes) {
    gTables[static_cast<size_t>(family)] = classes;
}

std::unique_ptr<Operator> createFromTable(std::span<const FamilyEntry> table, int32_t typeId) {
    for (const FamilyEntry& entry : table) {
        if (entry.typeId == typeId) return entry.create();
    }
    return nullptr;
}

std::unique_ptr<Operator> createOperator(int32_t typeId) {
    const ClassSchema* schema = findClass(typeId);
    if (!schema) return nullptr;
    std::unique_ptr<Operator> op;
    op = createFromTable(gTables[static_cast<size_t>(schema->family)], typeId);
    if (!op) op = std::make_unique<PlaceholderOperator>(*schema);
    return op;
}

}  // namespace qf
