/*
 * Lets a node be loaded from its schema alone: the constructor makes one parameter for each
 * Parameter field, and load walks the same field list to consume the record. Raw integers, strings
 * and pixels are read only to move past them and are not kept. The schema is held by reference, so
 * it must outlive the operator.
 */
#include "core/placeholder_operator.h"

#include <string>

#include "core/stream_reader.h"
#include "core/stream_records.h"
#include "core/vector_parameters.h"

namespace qf {

Operator* newParameter(ParamKind kind) {
    switch (kind) {
        case ParamKind::Color:
            return new ColorOperator;
        case ParamKind::Int:
            return new IntOperator;
        case ParamKind::Vector2Float:
            return new Vector2FloatOperator;
        case ParamKind::Vector2Int:
            return new Vector2IntOperator;
        case ParamKind::Vector3Float:
            return new Vector3FloatOperator;
        case ParamKind::Vector3Int:
            return new Vector3IntOperator;
        case ParamKind::Vector4Float:
            return new Vector4FloatOperator;
        case ParamKind::Float:
            return new FloatOperator;
    }
    return new FloatOperator;
}

PlaceholderOperator::PlaceholderOperator(const ClassSchema& schema) : schema_(schema) {
    for (const FieldSchema& field : schema.fields) {
        if (field.kind == FieldKind::Parameter)
            adoptParameter(newParameter(field.param), field.name);
    }
}

void PlaceholderOperator::load(LoadContext& in) {
    int32_t parameterIndex = 0;
    int32_t lastInts[2] = {0, 0};  // the two raw int32 fields before a pixel block
    for (const FieldSchema& field : schema_.fields) {
        switch (field.kind) {
            case FieldKind::Parameter:
                parameter(parameterIndex++)->load(in);
                break;
            case FieldKind::Int32:
                // Shifting keeps the newest two integers in order: after 7, 64 and 32 the pair is
                // 64 and 32, which a following pixel block takes as width and height.
                lastInts[0] = lastInts[1];
                lastInts[1] = in.readInt32(field.name);
                break;
            case FieldKind::String:
                in.readString(field.name);
                break;
            case FieldKind::PixelBlock:
                readPixelBlock(in, lastInts[0], lastInts[1], schema_.name);
                break;
        }
    }
}

}  // namespace qf
