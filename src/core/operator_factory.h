#pragma once

#include <cstdint>
#include <memory>

namespace qf {

class Operator;

// A new operator of the class with this type id, or null for an id outside kFirstTypeId..kLastTypeId. Classes
// whose family is not built (or not registered) are placeholders that read their records by the
// schema, so tools without GL can still load, inspect and compile any stream.
std::unique_ptr<Operator> createOperator(int32_t typeId);

// Creates a class of one family by type id, or null for ids that are not its own.
using FamilyCreator = std::unique_ptr<Operator> (*)(int32_t typeId);
// The scene and render families draw with GL; programs that draw register them once at start.
void registerGlFamilies(FamilyCreator scene, FamilyCreator render);

}  // namespace qf
