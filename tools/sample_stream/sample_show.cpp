/*
 * Builds a small show in memory and returns its stream bytes, using constant, animated and linked
 * parameters, cross-links, a loading screen, tracks and bindings. Each add returns an id for later
 * calls: as the last argument of add it names the consumer that the new node feeds, so consumers
 * are added before their inputs, in the order the inputs are read. crossLink(consumer, producer,
 * position) joins further nodes. Tracks and bindings use the ids, so they follow the nodes, and
 * build comes last.
 */
#include "sample_show.h"

#include "support/schema_records.h"
#include "support/show_builder.h"

namespace qf {

using testing::RecordMode;
using testing::ShowBuilder;
using testing::StreamWriter;
namespace type = testing::type;

namespace {

StreamWriter constFloat(double v) {
    return StreamWriter().constFloat(v);
}

// The record is made from the class's schema, so typeId must be one that findClass knows: its
// result is dereferenced at once.
StreamWriter placeholder(int32_t typeId, RecordMode mode = RecordMode::Constant) {
    return testing::schemaRecord(*findClass(typeId), mode);
}

}  // namespace

std::vector<uint8_t> buildSampleShow() {
    // Loading screen: a rectangle whose size grows over three seconds, over a canvas.
    ShowBuilder loading;
    StreamWriter rect;
    // Values go in the record's field order, with no names to catch a swap: position, size,
    // colour. The size has one curve per component: the first goes from 0 at 0 s to 256 at 3 s,
    // the second stays at 16.
    rect.constVec2i(0, 0)
        .animated()
        .curve(0, 0, {{0, 0}, {3, 256}})
        .curve(0, 0, {{0, 16}, {3, 16}})
        .constColor(255, 255, 255, 255);
    const int32_t bar = loading.add(type::Rect, rect);
    loading.add(type::Canvas, StreamWriter().int32(256).int32(16).constColor(0, 0, 0, 255), bar);

    ShowBuilder show;
    show.preamble(loading);
    // Display settings land in these five scalars; the sixth binding is the audio target.
    const int32_t samples = show.add(type::FloatOperator, constFloat(0));
    const int32_t aspect = show.add(type::FloatOperator, constFloat(1.333));
    const int32_t msLinear = show.add(type::FloatOperator, constFloat(0));
    const int32_t quality = show.add(type::FloatOperator, constFloat(2));
    const int32_t vertexTextures = show.add(type::FloatOperator, constFloat(1));
    const int32_t audio = show.add(type::ArrayConstant, StreamWriter().constInt(512).constFloat(0));

    // Music analysis: spectrum of the audio block, a band of it, a history of the band.
    const int32_t fft = show.add(type::ArrayFFT);
    show.crossLink(fft, audio, 0);
    const int32_t band = show.add(type::Sum, StreamWriter().constVec2i(2, 10));
    show.crossLink(band, fft, 0);
    const int32_t clock = show.add(type::LocalTime);
    const int32_t flicker = show.add(type::Noise, StreamWriter().constVec2(0, 1).constInt(3));
    show.crossLink(flicker, clock, 0);

    // A colour from a product of scalars: the adapter reads M, M, M, F.
    const int32_t tint = show.add(type::Float4Adapter);
    // Added first, product is input 0 of tint; the two cross-links below put it at 1 and 2 as
    // well, which leaves alpha at 3. At the pulse's middle key it gives 2 * 60 = 120.
    const int32_t product = show.add(type::Multiply, {}, tint);
    show.add(type::FloatOperator, constFloat(2), product);
    const int32_t pulse = show.add(
        type::FloatOperator,
        StreamWriter().animatedScalar(1, 1, {{0, 0, 0, 0, 0, 1, 1}, {1, 60}, {2, 0}}), product);
    const int32_t alpha = show.add(type::FloatOperator, constFloat(0.5), tint);
    (void)alpha;
    show.crossLink(tint, product, 1);
    show.crossLink(tint, product, 2);
    const int32_t backdrop =
        show.add(type::Canvas, StreamWriter().int32(256).int32(256).linked(tint));

    // A position from two scalars, one animated, one switched.
    const int32_t position = show.add(type::Float2Adapter);
    // The first input added is the first component, so this curve drives that one and the switch
    // drives the second.
    show.add(
        type::FloatOperator,
        StreamWriter().animatedScalar(3, 2, {{0, 0, 0, 0, 0, 1, 1}, {4, 128, 0.5, 0, 0, 3, 3}}),
        position);
    const int32_t choice = show.add(type::SwitchFloat, StreamWriter().constInt(1), position);
    show.add(type::FloatOperator, constFloat(5), choice);
    show.add(type::FloatOperator, constFloat(7), choice);
    const int32_t box =
        show.add(type::Rect,
                 StreamWriter().linked(position).constVec2i(64, 32).constColor(200, 40, 40, 255));
    show.add(type::Canvas, StreamWriter().int32(256).int32(256).constColor(0, 0, 0, 0), box);

    show.add(type::Text, placeholder(type::Text));
    show.add(type::ExternalBitmapRAW, placeholder(type::ExternalBitmapRAW));

    // The band, offset and clamped, feeding a history.
    const int32_t level = show.add(type::Clamp, StreamWriter().constFloat(0).constFloat(1));
    const int32_t difference = show.add(type::Sub, {}, level);
    // The band arrives through a scalar whose value is a link; it is added before 0.25, which
    // makes it the first input.
    show.add(type::FloatOperator, StreamWriter().linked(band), difference);
    show.add(type::FloatOperator, constFloat(0.25), difference);
    const int32_t gate = show.add(type::Threshold, StreamWriter().constFloat(30));
    show.crossLink(gate, pulse, 0);
    const int32_t history = show.add(type::ArrayFIFO, StreamWriter().constInt(16).constInt(0));
    show.crossLink(history, level, 0);

    // A triggered interpolator driven by the local clock.
    const int32_t trigger =
        show.add(type::ArrayInterpolationTrigger,
                 StreamWriter().constInt(1).constVec4(10, 0, 0, 0).constVec4(0, 0, 0, 0));
    show.add(type::FloatOperator, constFloat(1), trigger);
    const int32_t chase = show.add(type::MathInterpolator);
    // Position 0 takes the trigger and position 1 the clock, which flicker reads too.
    show.crossLink(chase, trigger, 0);
    show.crossLink(chase, clock, 1);

    const int32_t camera = show.add(type::Camera, placeholder(type::Camera, RecordMode::Animated));

    // Each clip gives a node, a start and an end: box runs from 0 to 10 and backdrop takes over at
    // 10. The camera's clip adds an offset of 2 and a scale of 0.5.
    show.track({{box, 0, 10}, {backdrop, 10, 20}});
    show.track({{camera, 0, 30, 2, 0.5}});
    show.track({{chase, 5, 1000}, {gate, 1000, 2000}});
    // All six ids are plain int32_t, so a wrong order would still compile: the five scalars come
    // first and audio last.
    show.bindings({samples, aspect, msLinear, quality, vertexTextures, audio});
    return show.build();
}

}  // namespace qf
