#pragma once

// Stream records generated from the operator schema, for tests and the sample stream.

#include <gtest/gtest.h>

#include <string>

#include "core/demo_context.h"
#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/stream_reader.h"
#include "support/stream_writer.h"

namespace qf::testing {

// A constant record of the kind, with small values derived from seed.
inline void constantRecord(StreamWriter& w, ParamKind kind, int seed) {
    const double f = 0.25 * (seed % 7);
    const auto i = static_cast<int32_t>(seed % 5);
    switch (kind) {
        case ParamKind::Float:
            w.constFloat(f);
            break;
        case ParamKind::Int:
            w.constInt(i);
            break;
        case ParamKind::Color:
            w.constColor(static_cast<uint8_t>(seed), 32, 64, 255);
            break;
        case ParamKind::Vector2Float:
            w.constVec2(f, -f);
            break;
        case ParamKind::Vector2Int:
            w.constVec2i(i, i + 1);
            break;
        case ParamKind::Vector3Float:
            w.constVec3(f, 1, -1);
            break;
        case ParamKind::Vector3Int:
            w.constVec3i(i, 2, 3);
            break;
        case ParamKind::Vector4Float:
            w.constVec4(f, 0.5, 1, 0);
            break;
    }
}

// An animated record: one two-key ramp per component.
inline void animatedRecord(StreamWriter& w, ParamKind kind, int seed) {
    w.animated();
    for (int c = 0; c < componentCount(kind); ++c) {
        w.curve(seed % 4, (seed + c) % 4, {{0, 0, 0, 0, 0, 0, 1}, {1.5, 1.0 + c, 0, 0, 0, 1, 0}});
    }
}

enum class RecordMode { Constant, Animated, Linked, Unknown, Mixed };

// The record of a class with every parameter in the given mode (Mixed cycles through all four).
// Linked records name linkItem; raw sizes are 3 x 2.
inline StreamWriter schemaRecord(const ClassSchema& schema, RecordMode mode, int32_t linkItem = 1) {
    StreamWriter w;
    int index = 0;
    for (const FieldSchema& field : schema.fields) {
        switch (field.kind) {
            case FieldKind::Int32:
                w.int32(index % 2 == 0 ? 3 : 2);
                break;
            case FieldKind::String:
                w.string("Sample " + std::to_string(index));
                break;
            case FieldKind::PixelBlock:
                for (int b = 0; b < 3 * 2 * 4; ++b) w.byte(static_cast<uint8_t>(b * 10));
                break;
            case FieldKind::Parameter: {
                RecordMode m = mode;
                if (m == RecordMode::Mixed) m = static_cast<RecordMode>(index % 4);
                switch (m) {
                    case RecordMode::Constant:
                        constantRecord(w, field.param, index);
                        break;
                    case RecordMode::Animated:
                        animatedRecord(w, field.param, index);
                        break;
                    case RecordMode::Linked:
                        w.linked(linkItem);
                        break;
                    default:
                        w.byte(3);
                        break;
                }
                break;
            }
        }
        ++index;
    }
    return w;
}

// Loads schema's record in mode into op and checks the load reads exactly that record: a
// trailing marker follows that no record may eat.
inline void expectConsumesRecord(Operator& op, const ClassSchema& schema, RecordMode mode) {
    StreamWriter w = schemaRecord(schema, mode);
    const size_t recordSize = w.size();
    w.int32(0x5eed);
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(w.bytes, arena);
    op.load(in);
    EXPECT_EQ(in.offset(), recordSize) << schema.name << " mode " << int(mode);
}

// The parameters op creates are those schema lists, in order, by kind and by name (two
// parameters of one kind in the wrong order differ only in name).
inline void expectSchemaParameters(const Operator& op, const ClassSchema& schema) {
    int32_t index = 0;
    for (const FieldSchema& f : schema.fields) {
        if (f.kind != FieldKind::Parameter) continue;
        ASSERT_LT(index, op.parameterCount()) << schema.name << " lacks parameter " << f.name;
        EXPECT_EQ(op.parameter(index)->getType(), static_cast<int32_t>(f.param))
            << schema.name << "." << f.name;
        EXPECT_STREQ(op.parameterName(index), f.name) << schema.name << " parameter " << index;
        ++index;
    }
    EXPECT_EQ(index, op.parameterCount()) << schema.name;
}

}  // namespace qf::testing
