#pragma once

// Small streams that once crashed, hung or exhausted memory: each holds valid records only, so
// it reaches the checks that must refuse it. The tests load them and the fuzz corpus keeps
// copies. The drawing ones are written as show sources, compiled.

#include <cstdint>
#include <string>
#include <vector>

#include "show_source.h"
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

// [SECTION] Drawing: frames that took minutes, gigabytes of graphics memory, a crashed driver

inline std::vector<uint8_t> compiled(const std::string& source) {
    return authoring::compileShow(source, "hostile.yaml");
}

// A source's clip: its node `top` on screen from 0 to 100 s.
inline const char* const kTopClip = "timeline:\n  - - {node: top, start: 0, end: 100}\n";

// A layer over count effects of a class, each reading the one before, over a merge that clears
// a side x side target: the deepest effect is item count + 1. A DepthOfField reads the merge as
// its second input.
inline std::vector<uint8_t> effectChain(const std::string& effect, int count, int side) {
    std::string nodes = "nodes:\n  - {class: Layer2D, name: top, childrenFollow: 1}\n";
    std::string links = "crossLinks:\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "fx" + std::to_string(i);
        nodes += "  - {class: " + effect + ", name: " + name + ", childrenFollow: 1}\n";
        links += "  - {consumer: " + name + ", producer: base, position: 1}\n";
    }
    const std::string target = "{class: RenderTarget, mode: 1, width: " + std::to_string(side) +
                               ", height: " + std::to_string(side) + ", clearFlags: 3}";
    nodes += "  - {class: RenderMerge, name: base, childrenFollow: 2}\n  - " + target +
             "\n  - {class: SceneToRender, children: [{class: Camera}]}\n";
    return compiled(nodes + (effect == "DepthOfField" ? links : "") + kTopClip);
}

// count merges into side x side targets with the samples the viewer chose (the display
// bindings), and a scene drawn with an alpha function of 0, as older streams carry it.
inline std::vector<uint8_t> multisampledTargets(int count, int side) {
    std::string source =
        "nodes:\n"
        "  - {class: FloatOperator, name: samples, value: 4}\n"
        "  - {class: FloatOperator, name: aspect, value: 1.333}\n"
        "  - {class: FloatOperator, name: msLinear}\n"
        "  - {class: FloatOperator, name: quality, value: 2}\n"
        "  - {class: FloatOperator, name: vertexTextures, value: 1}\n"
        "  - {class: ArrayConstant, name: audio, count: 512}\n"
        "  - {class: SceneToRender, name: style, children: [{class: DrawStyle, alphaFunc: 0,"
        " children: [{class: Camera, children: [{class: MeshToScene, children: [{class: "
        "Cube}]}]}]}]}\n";
    std::string timeline = "timeline:\n  - - {node: style, start: 0, end: 100}\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "m" + std::to_string(i);
        source += "  - {class: RenderMerge, name: " + name +
                  ", children: [{class: RenderTarget, mode: 1, width: " + std::to_string(side) +
                  ", height: " + std::to_string(side) +
                  ", samples: {link: samples}, clearFlags: 3}, {class: SceneToRender, children:"
                  " [{class: Camera}]}]}\n";
        timeline += "  - - {node: " + name + ", start: 0, end: 100}\n";
    }
    return compiled(source + timeline +
                    "bindings: {samples: samples, aspect: aspect, msLinear: msLinear, quality: "
                    "quality, vertexTextures: vertexTextures, audio: audio}\n");
}

// One merge into a side x side target of 4 samples.
inline std::vector<uint8_t> largeTarget(int side) {
    return compiled(
        "nodes:\n  - {class: RenderMerge, name: top, children: [{class: RenderTarget,"
        " mode: 1, width: " +
        std::to_string(side) + ", height: " + std::to_string(side) +
        ", samples: 4, clearFlags: 3}, {class: SceneToRender,"
        " children: [{class: Camera}]}]}\n" +
        kTopClip);
}

// A picture uploaded with a magnification filter of 0, which GL refuses.
inline std::vector<uint8_t> filterZero() {
    return compiled(
        "nodes:\n  - {class: Layer2D, name: top, children: [{class: BitmapToRender,"
        " magFilter: 0, children: [{class: Canvas, width: 64, height: 64, fill:"
        " '#ff0000ff'}]}]}\n" +
        std::string(kTopClip));
}

// A scene leaf drawn 65,536 x 65,536 times through two SceneMultiply, before a camera at 5:
// below the field's cap each.
inline std::vector<uint8_t> multipliedScene(const std::string& leaf, bool twice) {
    const std::string inner =
        twice ? "{class: SceneMultiply, count: 65536, children: [" + leaf + "]}" : leaf;
    return compiled(
        "nodes:\n  - {class: SceneToRender, name: top, children: [{class: Camera,"
        " clearFlags: 3, children: [{class: DrawStyle, faces: 2, children: [{class:"
        " SceneMultiply, count: 65536, translation: [0, 0, 0.00001], children: [" +
        inner + "]}]}]}]}\n" + kTopClip);
}

// An 8 x 8 quad filling the view, drawn 2^32 times, each copy a little nearer.
inline std::vector<uint8_t> quadOverdraw() {
    return multipliedScene("{class: MeshToScene, children: [{class: Plane, size: [8, 8]}]}", true);
}

// 65,536 dust particles, the field drawn 65,536 times.
inline std::vector<uint8_t> dustMultiplied() {
    return multipliedScene(
        "{class: SceneDustParticles, particleCount: 65536, children: [{class: BitmapToRender,"
        " children: [{class: Canvas, width: 8, height: 8, fill: '#ffffffff'}]}]}",
        false);
}

// A plane of 2^20 vertices (511 x 511 quads) drawn 65,536 times.
inline std::vector<uint8_t> meshMultiplied() {
    return multipliedScene(
        "{class: MeshToScene, children: [{class: Plane, segments: [512, 512], size: [8, 8]}]}",
        false);
}

}  // namespace qf::testing::hostile
