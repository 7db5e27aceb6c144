#pragma once

#include <cstdint>
#include <memory>

namespace qf {

class Operator;

// A new operator of the class with this type id, or null for an id outside 10 to 80. Classes
// whose family is not built yet are placeholders that read their records by the schema.
std::unique_ptr<Operator> createOperator(int32_t typeId);

}  // namespace qf
