#pragma once

// The operator schema: every graph node class of core/class_list.h with its type id, family and
// the fields of its stream record in order, each class and field with what it means to a show's
// author and the values that work. It is where a field is declared: the classes bind their
// parameters to their rows (Operator::bind), and the factory check, the inspector, the show
// compiler, the JSON Schema and the class reference all read it; a test checks each class's own
// load against it.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Components of a parameter kind: 1 for Float and Int, 2 to 4 for the vectors and Color.
constexpr int componentCount(ParamKind kind) {
    switch (kind) {
        case ParamKind::Vector2Float:
        case ParamKind::Vector2Int:
            return 2;
        case ParamKind::Vector3Float:
        case ParamKind::Vector3Int:
            return 3;
        case ParamKind::Color:
        case ParamKind::Vector4Float:
            return 4;
        default:
            return 1;
    }
}

// Whether the kind's components are integers (Int, Vector2Int, Vector3Int; Color has bytes).
constexpr bool isIntegerKind(ParamKind kind) {
    return kind == ParamKind::Int || kind == ParamKind::Vector2Int || kind == ParamKind::Vector3Int;
}

enum class FieldKind : uint8_t {
    Parameter,   // a parameter record of the given ParamKind
    Int32,       // raw little-endian int32
    String,      // raw NUL-terminated 8-bit text
    PixelBlock,  // width * height * 4 raw bytes; width and height are the two Int32 fields before
};

// A value with a meaning of its own, for a field that picks one: a mode, a GL enumerant.
struct NamedValue {
    int32_t value;
    const char* name;
};

inline constexpr double kUnlimited = std::numeric_limits<double>::infinity();

// What a field means to the author of a show, and the values that work. The limits hold for
// each component of a vector; a colour's components are bytes. Empty texts are "none".
struct FieldDoc {
    const char* unit = "";  // "seconds", "pixels", "degrees", "GL enum" ...
    double min = -kUnlimited;
    double max = kUnlimited;
    // The values that mean something, where the field picks one of them.
    std::span<const NamedValue> values = {};
    // What a parameter is when a show source leaves it out, per component (a colour's bytes):
    // the class's natural setting, so that a first show draws something.
    std::array<double, 4> byDefault = {};
    const char* meaning = "";  // one line
    // The Int parameter of the same class that switches this field on: while it is 0 the
    // field has no effect (a filter used only with mipmaps). Null for a field that always has.
    const char* onlyWith = nullptr;
};

struct FieldSchema {
    FieldKind kind;
    ParamKind param;  // meaningful for FieldKind::Parameter only
    const char* name;
    FieldDoc doc;
};

inline constexpr int kAnyInputCount = -1;

// The inputs a class reads: how many, from which families, and in which roles.
struct InputsDoc {
    int min;
    int max;                 // kAnyInputCount: no limit
    uint8_t families;        // a bit per Family (familyBit)
    const char* roles = "";  // the inputs in order, where order or role matters
    // Where the family depends on the place: the families of the first inputs, in order (the
    // rest take any of families).
    std::span<const uint8_t> positions = {};
};

constexpr uint8_t familyBit(Family family) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(family));
}

// What a class is for, in one line, and what it reads.
struct ClassDoc {
    const char* summary;
    InputsDoc inputs;
};

struct ClassSchema {
    int32_t typeId;
    const char* name;
    Family family;
    std::span<const FieldSchema> fields;
    ClassDoc doc;
};

// Every graph node class, in type id order (kFirstTypeId to kLastTypeId, none missing).
std::span<const ClassSchema> allClasses();
// The class with this type id, or null for an id outside kFirstTypeId..kLastTypeId.
const ClassSchema* findClass(int32_t typeId);
// The class with this name, or null.
const ClassSchema* findClassByName(std::string_view name);

const char* familyName(Family family);
// Every family, in Family order.
std::span<const Family> allFamilies();
// What a field is when a show source leaves it out, as it would be written there: a
// parameter's default, an empty text; "required" for a size (or "the PNG's" beside pixels).
std::string fieldDefault(const ClassSchema& schema, const FieldSchema& field);
// A parameter's default as the stream holds its constant: fixed-point steps for the float
// kinds, integers, a colour's bytes; one entry per component.
std::vector<int32_t> defaultConstant(const FieldSchema& field);
// The values that work, as the class reference writes them: "0-1024", "1 or more",
// "0 box, 1 triangle, 2 Gaussian"; empty for a field without limits.
std::string rangeText(const FieldSchema& field);
const char* paramKindName(ParamKind kind);
// Stops the program with what is wrong: a class and its schema row disagree about its record,
// which no stream can put right.
[[noreturn]] void failSchemaMismatch(const std::string& what);

}  // namespace qf
