#pragma once

// Pieces shared by the parameter classes' loaders. A parameter record is a mode byte followed by
// a constant (mode 0), one curve per component (mode 1), or a linked item number (mode 2); any
// other mode reads nothing more.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace qf {

class LoadContext;
class Operator;
class ItemTable;

enum ParameterMode : uint8_t { kConstant = 0, kAnimated = 1, kLinked = 2 };

uint8_t readParameterMode(LoadContext& in);

// Mode 1: creates one time source (a scalar told the demo time every frame) and, for each
// target in order, a curve read from the stream: time source -> curve -> target.
void readAnimatedComponents(LoadContext& in, std::initializer_list<Operator*> targets);
void readAnimatedComponents(LoadContext& in, Operator* const* targets, int count);

// Links a scalar parameter to the scalar node at linkIndex; nothing when linkIndex is -1.
void linkScalarParameter(Operator* parameter, int32_t linkIndex, size_t offset,
                         const ItemTable& items);

}  // namespace qf
