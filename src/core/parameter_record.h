#pragma once

// Pieces shared by the parameter classes' loaders. A parameter record is a mode byte followed by
// a constant (mode 0), one curve per component (mode 1), or a linked item number (mode 2); any
// other mode reads nothing more.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/stream_format.h"
#include "core/stream_reader.h"

namespace qf {

class Operator;
class ItemTable;

// Where a linked parameter points: the item number (-1: not linked) and, for errors, the offset
// it was read from.
struct ParameterLink {
    int32_t item = -1;
    size_t offset = 0;
};

uint8_t readParameterMode(LoadContext& in);

// Reads a whole parameter record: the constant through readConstant, one curve per component
// (components; the parameter itself for scalars), or the link into link.
template <class ReadConstant>
void readParameterRecord(LoadContext& in, Operator* const* components, int count,
                         ParameterLink& link, ReadConstant readConstant);

// Mode 1: creates one time source (a scalar told the demo time every frame) and, for each
// target in order, a curve read from the stream: time source -> curve -> target.
void readAnimatedComponents(LoadContext& in, std::initializer_list<Operator*> targets);
void readAnimatedComponents(LoadContext& in, Operator* const* targets, int count);

// Links a scalar parameter to the scalar node at linkIndex; nothing when linkIndex is -1.
void linkScalarParameter(Operator* parameter, const ParameterLink& link, const ItemTable& items);

int32_t readLinkedItem(LoadContext& in);

template <class ReadConstant>
void readParameterRecord(LoadContext& in, Operator* const* components, int count,
                         ParameterLink& link, ReadConstant readConstant) {
    switch (readParameterMode(in)) {
        case kConstant:
            readConstant();
            break;
        case kAnimated:
            readAnimatedComponents(in, components, count);
            break;
        case kLinked: {
            const size_t at = in.offset();
            link = {readLinkedItem(in), at};
            break;
        }
        default:
            break;  // unknown modes read nothing more; the parameter keeps its value
    }
}

}  // namespace qf
