#pragma once

// The operator schema: every graph node class of core/class_list.h with its type id, family and
// the fields of its stream record in order. The factory check, the inspector and the show
// compiler all read it; a test checks each class's own load against it.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/class_ids.h"

namespace qf {

// Parameter kinds, numbered as the parameter classes answer getType.
enum class ParamKind : uint8_t {
    Color = 1,
    Int = 2,
    Vector2Float = 3,
    Vector2Int = 4,
    Vector3Float = 5,
    Vector3Int = 6,
    Vector4Float = 7,
    Float = 14,
};

enum class FieldKind : uint8_t {
    Parameter,   // a parameter record of the given ParamKind
    Int32,       // raw little-endian int32
    String,      // raw NUL-terminated 8-bit text
    PixelBlock,  // width * height * 4 raw bytes; width and height are the two Int32 fields before
};

struct FieldSchema {
    FieldKind kind;
    ParamKind param;  // meaningful for FieldKind::Parameter only
    const char* name;
};

struct ClassSchema {
    int32_t typeId;
    const char* name;
    Family family;
    std::span<const FieldSchema> fields;
};

// Every graph node class, in type id order (kFirstTypeId to kLastTypeId, none missing).
std::span<const ClassSchema> allClasses();
// The class with this type id, or null for an id outside kFirstTypeId..kLastTypeId.
const ClassSchema* findClass(int32_t typeId);
// The class with this name, or null.
const ClassSchema* findClassByName(std::string_view name);

const char* familyName(Family family);
const char* paramKindName(ParamKind kind);
// Components of a parameter kind: 1 for Float and Int, 2 to 4 for the vectors and Color.
int componentCount(ParamKind kind);
// Whether the kind's components are integers (Int, Vector2Int, Vector3Int; Color has bytes).
bool isIntegerKind(ParamKind kind);

}  // namespace qf
