#pragma once

// Random valid streams of every class, parameter mode and section, for round-trip tests and
// benchmarks. Links only ever point at plain constant scalars, so no graph is cyclic.

#include <algorithm>
#include <random>

#include "support/schema_records.h"
#include "support/show_builder.h"

namespace qf::testing {

// Shapes at the edges of what the loader takes, for round trips; off by default, so a seed gives
// the same stream as ever.
struct EdgeShapes {
    bool emptyBitmaps = false;  // raw bitmaps of 0 x 0 (no pixels), for every other one
    int deepChain = 0;          // a last tree this many levels deep, with a leaf here and there
};

inline std::vector<uint8_t> randomShow(uint32_t seed, int nodes, EdgeShapes edges = {}) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    ShowBuilder show;
    if (pick(3) == 0) {
        ShowBuilder loading;
        loading.add(type_id::LocalTime);
        loading.add(type_id::Rect, schemaRecord(*findClass(type_id::Rect), RecordMode::Animated));
        show.preamble(loading);
    }
    // Link targets: constant scalars with no inputs, and one adapter of each size.
    std::vector<int32_t> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(show.add(type_id::FloatOperator, StreamWriter().constFloat(i)));
    const int32_t audio =
        show.add(type_id::ArrayConstant, StreamWriter().constInt(64).constFloat(0));
    const int32_t pair = show.add(type_id::Float2Adapter);
    const int32_t quad = show.add(type_id::Float4Adapter);

    std::vector<int32_t> all;
    int32_t lastParent = 0;  // the last node added, when it may take children
    const auto classes = allClasses();
    auto randomRecord = [&](const ClassSchema& schema) {
        const bool hasPixels =
            std::any_of(schema.fields.begin(), schema.fields.end(),
                        [](const FieldSchema& f) { return f.kind == FieldKind::PixelBlock; });
        const bool empty = edges.emptyBitmaps && hasPixels && pick(2) == 0;
        StreamWriter record;
        int fieldIndex = 0;
        for (const FieldSchema& f : schema.fields) {
            switch (f.kind) {
                case FieldKind::Int32:
                    record.int32(empty ? 0 : fieldIndex % 2 == 0 ? 3 : 2);
                    break;
                case FieldKind::String:
                    record.string(pick(2) ? "text" : "\xe9t\xe9");
                    break;
                case FieldKind::PixelBlock:
                    for (int b = 0; b < (empty ? 0 : 24); ++b)
                        record.byte(static_cast<uint8_t>(rng()));
                    break;
                case FieldKind::Parameter:
                    switch (pick(5)) {
                        case 0:
                            constantRecord(record, f.param, pick(100));
                            break;
                        case 1:
                            animatedRecord(record, f.param, pick(100));
                            break;
                        case 2:
                            record.byte(static_cast<uint8_t>(3 + pick(250)));
                            break;
                        default:
                            if (f.param == ParamKind::Float || f.param == ParamKind::Int) {
                                record.linked(sources[static_cast<size_t>(pick(5))]);
                            } else if (f.param == ParamKind::Vector2Float ||
                                       f.param == ParamKind::Vector2Int) {
                                record.linked(pair);
                            } else if (f.param == ParamKind::Color ||
                                       f.param == ParamKind::Vector4Float) {
                                record.linked(quad);
                            } else {
                                constantRecord(record, f.param, 0);
                            }
                    }
                    break;
            }
            ++fieldIndex;
        }
        return record;
    };
    auto randomClass = [&]() -> const ClassSchema& {
        return classes[static_cast<size_t>(pick(static_cast<int>(classes.size())))];
    };
    for (int i = 0; i < nodes; ++i) {
        const ClassSchema& schema = randomClass();
        const StreamWriter record = randomRecord(schema);
        const int32_t item = show.add(schema.typeId, record, pick(2) ? lastParent : 0);
        all.push_back(item);
        lastParent = schema.typeId == type_id::FloatOperator ? 0 : item;
    }
    // Each level's node takes the next level as its last child, after an occasional leaf.
    for (int32_t level = 0, parent = 0; level < edges.deepChain; ++level) {
        const ClassSchema* schema = &randomClass();
        while (schema->typeId == type_id::FloatOperator) schema = &randomClass();
        parent = show.add(schema->typeId, randomRecord(*schema), parent);
        if (pick(8) == 0) {
            const ClassSchema& leaf = randomClass();
            all.push_back(show.add(leaf.typeId, randomRecord(leaf), parent));
        }
        if (level + 1 == edges.deepChain) all.push_back(parent);
    }
    for (int i = 0; i < nodes / 10; ++i) {
        show.crossLink(all[static_cast<size_t>(pick(static_cast<int>(all.size())))],
                       sources[static_cast<size_t>(pick(5))], pick(4));
    }
    for (int t = pick(4); t > 0; --t) {
        std::vector<ClipRecord> clips;
        for (int c = 1 + pick(3); c > 0; --c) {
            clips.push_back({all[static_cast<size_t>(pick(static_cast<int>(all.size())))],
                             0.5 * pick(20), 10.0 + pick(20), 0.25 * pick(8), 0.5 + pick(4)});
        }
        show.track(clips);
    }
    if (pick(2)) {
        std::vector<int32_t> bindings(sources.begin(), sources.end());
        bindings.push_back(audio);
        if (pick(2)) bindings.push_back(12345);  // extras are read and ignored
        show.bindings(bindings);
    }
    return show.build();
}

}  // namespace qf::testing
