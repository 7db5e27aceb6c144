#include "core/operator_factory.h"

#include <string>

#include "core/family_factories.h"
#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"

namespace qf {

namespace {

// Operator::bind checks each parameter as the class makes it; this finds the fields of the row
// that the class left unbound. (A FloatOperator node is its own Float parameter.)
void requireEveryFieldBound(const Operator& op, const ClassSchema& schema) {
    if (schema.typeId == type_id::FloatOperator) return;
    int32_t index = 0;
    for (const FieldSchema& field : schema.fields) {
        if (field.kind != FieldKind::Parameter) continue;
        // Bound parameters carry their row's own name.
        if (index >= op.parameterCount() || op.parameterName(index) != field.name) {
            failSchemaMismatch(std::string(schema.name) + " binds no parameter to the field '" +
                               field.name + "' of its schema row");
        }
        ++index;
    }
    if (index != op.parameterCount()) {
        failSchemaMismatch(std::string(schema.name) + " has " +
                           std::to_string(op.parameterCount()) +
                           " parameters, but its schema row lists " + std::to_string(index));
    }
}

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
    requireEveryFieldBound(*op, *schema);
    return op;
}

}  // namespace qf
