// Timeline clips: which clip is active, and which times it sets where.

#include <gtest/gtest.h>

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/timeline_clip.h"
#include "support/schema_records.h"
#include "support/show_builder.h"

namespace {

using namespace qf;
using namespace qf::testing;

// Each track gives at most one clip, the first in its list that covers the time, and the results
// come in track order. A track with no active clip adds no entry.
TEST(TimelineClip, ActiveClipsFollowStartInclusiveEndExclusiveAndTrackOrder) {
    FloatOperator a, b, c;
    TimelineClip first(&a, 57.602f, 60.191f, 0, 1), next(&b, 60.191f, 70, 0, 1);
    TimelineClip overlapping(&c, 58, 65, 0, 1);
    PtrList track1, track2, tracks;
    track1.appendPointer(&first);
    track1.appendPointer(&overlapping);
    // At 60.191 the first clip has just ended and this one has just started, but the overlapping
    // clip stands earlier in the list and wins. It is on the second track too, so the result names
    // it twice.
    track1.appendPointer(&next);
    track2.appendPointer(&overlapping);
    tracks.appendPointer(&track1);
    tracks.appendPointer(&track2);

    struct Case {
        float t;
        std::vector<const TimelineClip*> expected;
    } cases[] = {
        {57.601f, {}},
        {57.602f, {&first}},
        {59.0f, {&first, &overlapping}},  // the overlap goes to the earlier clip of a track
        {60.191f, {&overlapping, &overlapping}},
        {66.0f, {&next}},
        {505.744f, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(activeClips(tracks, k.t), k.expected) << k.t;
}

TEST(TimelineClip, LocalTimeIsOffsetPlusScaledElapsedTime) {
    FloatOperator op;
    // The last two arguments are the local time at the clip's start and a divisor for the elapsed
    // time: 97.023 + (100.817 - 97.023) / 3.794 = 98.023.
    TimelineClip clip(&op, 97.023f, 200, 97.023f, 3.794f);
    EXPECT_NEAR(clip.localTime(97.023f), 97.023f, 1e-4);
    EXPECT_NEAR(clip.localTime(100.817f), 98.023f, 1e-4);
}

TEST(TimelineClip, CollectsTimeSourcesPerComponentAndLocalTimesPerPath) {
    // A Camera (placeholder) whose first Vector3Float is animated; a LocalTime reached twice
    // upstream of a product.
    ShowBuilder show;
    StreamWriter camera;
    int field = 0;
    // The record is written field by field in schema order, so the index picks the one field to
    // animate and the others get constants.
    for (const FieldSchema& f : findClass(type_id::Camera)->fields) {
        if (field == 1)
            animatedRecord(camera, f.param, 0);
        else
            constantRecord(camera, f.param, field);
        ++field;
    }
    const int32_t cam = show.add(type_id::Camera, camera);
    const int32_t product = show.add(type_id::Multiply);
    const int32_t clock = show.add(type_id::LocalTime, {}, product);
    // The clock was added as an input of the product, and this links it in a second time, so the
    // product multiplies the clock by itself.
    show.crossLink(product, clock, 1);
    show.track({{cam, 0, 10, 5, 2}});
    show.track({{product, 0, 10, 1, 1}});
    const auto bytes = show.build();
    GraphLoader loader(bytes, {});
    loader.load();
    const Graph& g = loader.graph();

    const TimelineClip& camClip = *g.clips[0];
    // One entry per animated component, without removing duplicates: the three components share
    // one time source, so the first and last pointers are equal.
    ASSERT_EQ(camClip.timeSources().count(), 3);
    EXPECT_EQ(camClip.timeSources().pointerAt<Operator>(0),
              camClip.timeSources().pointerAt<Operator>(2));
    EXPECT_EQ(camClip.localTimes().count(), 0);
    const TimelineClip& productClip = *g.clips[1];
    // The same clock counts twice because two paths lead to it.
    EXPECT_EQ(productClip.localTimes().count(), 2);

    // Demo time first, then each active clip's local time.
    g.context.setTime(4.0f);
    for (const TimelineClip* clip : activeClips(g.context.timeline(), 4.0f)) {
        clip->apply(4.0f);
    }
    // The camera's clip gives 5 + 4 / 2 = 7. The product's clip gives 1 + 4 / 1 = 5 to the clock,
    // and so 5 * 5 = 25 for the product.
    EXPECT_EQ(camClip.timeSources().pointerAt<FloatOperator>(0)->getValue(), 7.0f);
    EXPECT_EQ(asScalar(g.item(clock))->getValue(), 5.0f);
    EXPECT_EQ(asScalar(g.item(product))->getValue(), 25.0f);
}

}  // namespace
