#pragma once

#include <cstdint>
#include <memory>

#include "core/class_ids.h"

namespace qf {

class Operator;

// A new operator of the class with this type id, or null for an id outside the class list.
// Classes whose family the program has not registered are placeholders that read their records
// by the schema, so tools without GL can still load, inspect and compile any stream.
std::unique_ptr<Operator> createOperator(int32_t typeId);

// Creates a class of one family by type id, or null for ids that are not its own.
using FamilyCreator = std::unique_ptr<Operator> (*)(int32_t typeId);
// Every family is a library above this one, so a program registers the families it links before
// loading a stream: registerCpuFamilies (the tools) and registerDrawingFamilies (scene/).
// Registering a family again replaces its creator.
void registerFamily(Family family, FamilyCreator create);

}  // namespace qf
