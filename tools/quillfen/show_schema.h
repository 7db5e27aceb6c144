#pragma once

#include <string>

namespace qf::cli {

// A JSON Schema (draft-07) of the show source format, made from the class table, so that YAML
// editors complete class and field names and flag values of the wrong kind. It describes what
// the compiler accepts; what only the compiler can know (names that exist, trees within depth)
// it leaves to the compiler.
std::string showJsonSchema();

}  // namespace qf::cli
