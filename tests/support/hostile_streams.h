#pragma once

// Small streams that once crashed, hung or exhausted memory: each holds valid records only, so
// it reaches the checks that must refuse it. The tests load them and the fuzz corpus keeps
// copies.

#include <cstdint>
#include <vector>

#include "support/show_builder.h"

namespace qf::testing::hostile {

namespace id {
constexpr int32_t MeshTransform = 64, MeshSmoothNormals = 65, Torus = 66;
}

// A FloatOperator whose tree child is a Float2Adapter, and a cross link feeding the operator
// back into the adapter: an input cycle that invalidation alone never walks around.
inline std::vector<uint8_t> adapterCycle() {
    ShowBuilder show;
    const int32_t b = show.add(type_id::FloatOperator, StreamWriter().constFloat(1));
    const int32_t a = show.add(type_id::Float2Adapter, {}, b);
    show.crossLink(a, b, 0);
    show.track({{b, 0, 10}});
    return show.build();
}

// levels x 2 products over one LocalTime, each fed by both products of the level below (the
// first level by the LocalTime), and a clip on a product of the top level's two: the LocalTime
// is reached along 2^levels paths, each starting a wave.
inline std::vector<uint8_t> localTimeLadder(int levels) {
    ShowBuilder show;
    const int32_t time = show.add(type_id::LocalTime);
    int32_t below[2] = {time, time};
    for (int level = 0; level < levels; ++level) {
        int32_t here[2];
        for (int32_t& m : here) {
            m = show.add(type_id::Multiply);
            show.crossLink(m, below[0], 0);
            if (level > 0) show.crossLink(m, below[1], 1);
        }
        below[0] = here[0];
        below[1] = here[1];
    }
    const int32_t top = show.add(type_id::Multiply);
    show.crossLink(top, below[0], 0);
    show.crossLink(top, below[1], 1);
    show.track({{top, 0, 10}});
    return show.build();
}

// count ArrayConstants of elements floats each: every one under the array cap, together far
// beyond any machine's memory.
inline std::vector<uint8_t> arrayFlood(int count, int32_t elements = int32_t{1} << 20) {
    ShowBuilder show;
    for (int i = 0; i < count; ++i) {
        show.add(type_id::ArrayConstant, StreamWriter().constInt(elements).constFloat(1));
    }
    return show.build();
}

// length FloatOperators, each linked to the next one. The links are resolved in item order,
// so each new link joins the head of everything linked so far.
inline std::vector<uint8_t> linkedChain(int length) {
    ShowBuilder show;
    for (int32_t i = 1; i < length; ++i) {
        show.add(type_id::FloatOperator, StreamWriter().linked(i + 1));
    }
    show.add(type_id::FloatOperator, StreamWriter().constFloat(1));
    return show.build();
}

// Smoothing over a mirrored Torus of ringSegments x tubeSegments quads whose sweep is so small
// that its corners crowd together: tens of thousands of neighbours per box query.
inline std::vector<uint8_t> crowdedSmoothing(int32_t ringSegments = 22,
                                             int32_t tubeSegments = 10756, double sweep = 0.001) {
    ShowBuilder show;
    const int32_t smooth = show.add(id::MeshSmoothNormals, StreamWriter().constInt(40));
    const int32_t transform = show.add(
        id::MeshTransform,
        StreamWriter().constVec3(0, 0, 0).constVec3(0, 0, 0).constVec3(-1, 1, 1).constVec3(0, 0, 0),
        smooth);
    show.add(id::Torus,
             StreamWriter()
                 .constVec2i(ringSegments, tubeSegments)
                 .constVec2(1, 0.25)
                 .constVec2(sweep, sweep)
                 .constVec2(0, 0),
             transform);
    return show.build();
}

}  // namespace qf::testing::hostile
