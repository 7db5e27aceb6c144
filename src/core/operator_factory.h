#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/class_ids.h"
#include "core/family_factories.h"

namespace qf {

class Operator;

// A new operator of the class with this type id, or null for an id outside the class list.
// Classes whose family the program has not registered are placeholders that read their records
// by the schema, so tools without GL can still load, inspect and compile any stream.
std::unique_ptr<Operator> createOperator(int32_t typeId);

// Every family is a library above this one, so a program registers the families it links before
// loading a stream: registerCpuFamilies (the tools) and registerDrawingFamilies (scene/). A
// family registers its table of classes (core/family_factories.h), which must outlive the
// program's loads: a constant. Registering a family again replaces its table.
void registerFamily(Family family, std::span<const FamilyEntry> classes);

}  // namespace qf
