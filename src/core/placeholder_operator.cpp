#include "core/placeholder_operator.h"

#include <string>

#include "core/stream_reader.h"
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
                lastInts[0] = lastInts[1];
                lastInts[1] = in.readInt32(field.name);
                break;
            case FieldKind::String:
                in.readString(field.name);
                break;
            case FieldKind::PixelBlock: {
                const int32_t width = lastInts[0], height = lastInts[1];
                if (width < 0 || height < 0) {
                    in.failHere(std::string(schema_.name) + " has a negative size " +
                                std::to_string(width) + " x " + std::to_string(height));
                }
                const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
                if (bytes > in.remaining()) {
                    in.failHere(std::string(schema_.name) + " pixel block of " +
                                std::to_string(width) + " x " + std::to_string(height) +
                                " runs past the end of the stream");
                }
                in.readBytes(static_cast<size_t>(bytes), field.name);
                break;
            }
        }
    }
}

}  // namespace qf
