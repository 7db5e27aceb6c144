// The graph loader: sections, wiring, progress, and the refusal of malformed streams.

#include <gtest/gtest.h>

#include "array/array_operator.h"
#include "core/demo_context.h"
#include "core/float_adapters.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "core/resource_meter.h"
#include "core/timeline_clip.h"
#include "core/vector_parameters.h"
#include "support/hostile_streams.h"
#include "support/schema_records.h"
#include "support/show_builder.h"

namespace {

using namespace qf;
using namespace qf::testing;

// Wraps one scalar parameter record. The offsets checked further down count four bytes for it: a
// mode byte and a three-byte float.
StreamWriter constant(double v) {
    return StreamWriter().constFloat(v);
}

// Loads a stream and hands back only the graph. Callers often pass a temporary vector, which is
// gone once the statement ends, so the released graph must not depend on the bytes or on the
// loader. Errors pass through as exceptions, and the refusal tests rely on that.
std::unique_ptr<Graph> load(const std::vector<uint8_t>& bytes, DisplaySettings settings = {}) {
    GraphLoader loader(bytes, settings);
    loader.load();
    return loader.release();
}

// The five scalar bindings and an audio array, as a show needs them.
std::vector<int32_t> addBindingTargets(ShowBuilder& show) {
    // The returned item numbers are in binding order: samples, aspect, msLinear, quality,
    // vertexTextures, then the audio target at index 5. The scalars start at -1, a value that no
    // setting in these tests has, so a binding that failed to write its target would show.
    std::vector<int32_t> items;
    for (int i = 0; i < 5; ++i) items.push_back(show.add(type_id::FloatOperator, constant(-1)));
    items.push_back(show.add(type_id::ArrayConstant, StreamWriter().constInt(4).constFloat(0)));
    return items;
}

// Pre-order gives product 1, a 2, inner 3, the constants 4 and 5, and the second root 6. The
// inputs are compared as an ordered list because position decides which operand a child becomes.
TEST(GraphLoader, WiresTreeChildrenAsInputsInOrderAndNumbersItemsInPreOrder) {
    ShowBuilder show;
    const int32_t product = show.add(type_id::Multiply);
    const int32_t a = show.add(type_id::FloatOperator, constant(2), product);
    const int32_t inner = show.add(type_id::Multiply, {}, product);
    show.add(type_id::FloatOperator, constant(3), inner);
    show.add(type_id::FloatOperator, constant(5), inner);
    const int32_t second = show.add(type_id::LocalTime);
    auto g = load(show.build());

    ASSERT_EQ(g->nodeCount(), 6);
    ASSERT_EQ(g->roots.size(), 2u);
    EXPECT_EQ(g->roots[0], g->item(product));
    EXPECT_EQ(g->roots[1], g->item(second));
    EXPECT_EQ(g->item(product)->inputs(), (std::vector<Operator*>{g->item(a), g->item(inner)}));
    // 2 * (3 * 5) = 30, so the value also proves that the nested product was wired, not just the
    // outer one.
    EXPECT_FLOAT_EQ(asScalar(g->item(product))->getValue(), 30.0f);
}

TEST(GraphLoader, CrossLinksInsertAtTheirPositionOrAppend) {
    // The adapter's tree children are M and F; M inserted at 1 and 2 gives M, M, M, F.
    ShowBuilder show;
    // The adapter starts with the inputs M, F. Inserting M at 1 gives M, M, F, and inserting it at
    // 2 gives M, M, M, F. Links are applied in stream order, each position counting the inputs
    // present at that moment.
    const int32_t adapter = show.add(type_id::Float4Adapter);
    const int32_t m = show.add(type_id::Multiply, {}, adapter);
    show.add(type_id::FloatOperator, constant(2), m);
    show.add(type_id::FloatOperator, constant(3), m);
    const int32_t f = show.add(type_id::FloatOperator, constant(0.5), adapter);
    const int32_t sink = show.add(type_id::Multiply);
    show.crossLink(adapter, m, 1);
    show.crossLink(adapter, m, 2);
    // The sink has no tree children, so position 7 on an empty list appends the first F. The next
    // link's position 1 then equals the new count and appends the second.
    show.crossLink(sink, f, 7);  // past the end: appends
    show.crossLink(sink, f, 1);  // equal to the count: appends
    auto g = load(show.build());

    Operator* M = g->item(m);
    Operator* F = g->item(f);
    EXPECT_EQ(g->item(adapter)->inputs(), (std::vector<Operator*>{M, M, M, F}));
    EXPECT_EQ(g->item(sink)->inputs(), (std::vector<Operator*>{F, F}));
    auto* a = static_cast<Float4Adapter*>(g->item(adapter));
    // Component 2 reads the third input, M, which is 2 * 3 = 6. Component 3 reads F, pushed from
    // index 1 to index 3 by the two insertions.
    EXPECT_FLOAT_EQ(a->component(2)->getValue(), 6.0f);
    EXPECT_FLOAT_EQ(a->component(3)->getValue(), 0.5f);
    EXPECT_EQ(g->stats.crossLinks, 4);
}

TEST(GraphLoader, BindingsReceiveTheDisplaySettingsAndNameTheAudioTarget) {
    ShowBuilder show;
    const auto targets = addBindingTargets(show);
    show.bindings(targets);
    // Each value differs from the -1 in the targets and from the other four, so two swapped
    // bindings cannot pass unnoticed.
    DisplaySettings settings;
    settings.samples = 4;
    settings.aspect = 1.75f;
    settings.msLinear = true;
    settings.quality = 3;
    settings.vertexTextures = false;
    auto g = load(show.build(), settings);

    // The targets are scalars, so the two booleans arrive as numbers: true as 1 and false as 0.
    const float expected[5] = {4.0f, 1.75f, 1.0f, 3.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(asScalar(g->item(targets[static_cast<size_t>(i)]))->getValue(), expected[i]) << i;
    }
    EXPECT_EQ(g->audioTarget, g->item(targets[5]));
}

// A tree count of zero or less means an empty tree, whereas a negative cross-link or clip count is
// refused, as the malformed cases show.
TEST(GraphLoader, EmptySectionsAndNonPositiveTreeCountsReadNothingMore) {
    for (int32_t count : {0, -1, -100000}) {
        StreamWriter w;
        w.int32(0).int32(count).int32(0).int32(0).int32(
            0);  // length, tree, links, timeline, bindings
        // The length field counts itself, so it holds 20 here: five integers of four bytes. It can
        // be filled in only once the whole stream is written.
        w.patchInt32(0, static_cast<int32_t>(w.size()));
        auto g = load(w.bytes);
        EXPECT_EQ(g->nodeCount(), 0);
        EXPECT_EQ(g->audioTarget, nullptr);
        // All 20 bytes are consumed and no more, so a negative tree count neither skips a section
        // nor reads into the next one.
        EXPECT_EQ(g->stats.bytesRead, 20);
    }
}

// A show ends where its last clip ends, unless its last track is the length marker: one clip on
// item 1 that starts and ends at the length, offset 0, scale 1. That track then leaves the
// timeline; any other clip that ends where it starts stays an ordinary clip that never shows.
TEST(GraphLoader, AShowEndsWhereItsLastClipEndsUnlessItStatesItsLength) {
    using Tracks = std::vector<std::vector<ClipRecord>>;
    // The expected values of one show: its length in milliseconds, whether a marker stated it, and
    // how many tracks stay in the timeline. For "clips only" the latest end wins across tracks, so
    // 10, 24.5 and 12 seconds give 24500. For "clips before 0" the latest end is -1 and the length
    // stays at 0.
    struct Case {
        const char* name;
        Tracks tracks;
        int32_t lengthMs;
        bool stated;
        size_t tracksLeft;
    } cases[] = {
        {"no clips", {}, 0, false, 0},
        {"clips only", {{{1, 0, 10}, {2, 10, 24.5}}, {{2, 3, 12}}}, 24500, false, 2},
        {"a stated length shorter than the clips", {{{2, 0, 30}}, {{1, 12, 12}}}, 12000, true, 1},
        {"a stated length longer than the clips", {{{2, 0, 10}}, {{1, 60, 60}}}, 60000, true, 1},
        {"a stated length and no clips", {{{1, 161.4, 161.4}}}, 161400, true, 0},
        {"the marker not last", {{{1, 40, 40}}, {{2, 0, 10}}}, 40000, false, 2},
        {"on another item", {{{2, 0, 10}}, {{2, 40, 40}}}, 40000, false, 2},
        {"beside another clip", {{{2, 0, 10}, {1, 40, 40}}}, 40000, false, 1},
        {"with an offset", {{{2, 0, 10}}, {{1, 40, 40, 1}}}, 40000, false, 2},
        {"at 0", {{{2, 0, 10}}, {{1, 0, 0}}}, 10000, false, 2},
        {"clips before 0", {{{2, -5, -1}}}, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBuilder show;
        // Two nodes are needed so that a clip can sit on item 1, where a marker must be, or on
        // item 2, where the same clip is ordinary.
        show.add(type_id::LocalTime);
        show.add(type_id::LocalTime);
        for (const auto& track : c.tracks) show.track(track);
        auto g = load(show.build());
        EXPECT_EQ(g->lengthMs, c.lengthMs);
        EXPECT_EQ(g->lengthStated, c.stated);
        EXPECT_EQ(g->tracks.size(), c.tracksLeft);
        // The graph's own track list and the context's timeline must agree, so dropping the marker
        // has to take it out of both.
        EXPECT_EQ(g->context.timeline().count(), static_cast<int32_t>(c.tracksLeft));
        // The clips are counted again through the remaining tracks. The flat clip list and the
        // statistic must match that sum, so a marker's clip may not linger in either.
        size_t clips = 0;
        for (const auto& track : g->tracks) clips += static_cast<size_t>(track->count());
        EXPECT_EQ(g->clips.size(), clips);
        EXPECT_EQ(g->stats.clips, static_cast<int32_t>(clips));
    }
}

TEST(GraphLoader, PreambleBecomesTheLoadingGraphWithItsOwnTimeListeners) {
    ShowBuilder loading;
    // An animated parameter brings a time source of its own, so this preamble of two nodes needs
    // two drivers.
    loading.add(type_id::FloatOperator, StreamWriter().animatedScalar(0, 0, {{0, 0}, {1, 1}}));
    loading.add(type_id::LocalTime);
    ShowBuilder show;
    show.preamble(loading);
    const int32_t first = show.add(type_id::LocalTime);

    const auto bytes = show.build();
    // The loader is kept here instead of using the load helper, because the graph is inspected
    // through it without being released.
    GraphLoader loader(bytes, {});
    loader.load();
    Graph& g = loader.graph();
    EXPECT_EQ(g.stats.preambleNodes, 2);
    ASSERT_NE(g.loadingOperator, nullptr);
    EXPECT_EQ(g.loadingOperator->getType(), type_id::FloatOperator);
    EXPECT_EQ(g.loadingDrivers.size(), 2u);  // the curve's time source and the LocalTime
    // Item numbers start again at 1 for the main graph.
    EXPECT_EQ(g.nodeCount(), 1);
    EXPECT_EQ(g.item(first)->getType(), type_id::LocalTime);
    // Only the main graph's LocalTime listens to the main context. The preamble's two time sources
    // are held in loadingDrivers, so moving the show's time does not reach them.
    EXPECT_EQ(g.context.timeListeners().count(), 1);
}

// Each loaded show has a demo context of its own: setting one's time, or destroying it, leaves
// the other's nodes, listeners and timeline alone.
TEST(GraphLoader, TwoShowsInOneProcessKeepTheirOwnTimeAndListeners) {
    ShowBuilder show;
    // The curve runs from 0 at time 0 to 10 at time 1, so its value is ten times the time: 5 at
    // 0.5 and 2.5 at 0.25.
    const int32_t curve =
        show.add(type_id::FloatOperator, StreamWriter().animatedScalar(0, 0, {{0, 0}, {1, 10}}));
    const int32_t clock = show.add(type_id::LocalTime);
    show.track({{clock, 0, 10, 0, 1}});
    const auto bytes = show.build();
    DisplaySettings wide;
    wide.width = 800;
    wide.height = 200;
    auto a = load(bytes);
    auto b = load(bytes, wide);
    for (const Graph* g : {a.get(), b.get()}) {
        EXPECT_EQ(g->context.timeListeners().count(), 2);  // the curve's time source, the clock
        EXPECT_EQ(g->context.timeline().count(), 1);
    }
    // 640 x 480 is the size a show gets from default settings. Since b was loaded with other
    // settings, equal sizes would mean the two contexts share state.
    EXPECT_EQ(a->context.getScreenSize(), (Vec2i{640, 480}));
    EXPECT_EQ(b->context.getScreenSize(), (Vec2i{800, 200}));

    // The revisions are taken before a's time moves. Comparing values alone would miss an
    // invalidation that reached b and then recomputed the same result.
    const int32_t bCurveRevision = b->item(curve)->getRevision();
    const int32_t bClockRevision = b->item(clock)->getRevision();
    a->context.setTime(0.5f);
    EXPECT_FLOAT_EQ(asScalar(a->item(curve))->getValue(), 5.0f);
    EXPECT_FLOAT_EQ(asScalar(a->item(clock))->getValue(), 0.5f);
    EXPECT_EQ(b->context.getTime(), 0.0f);
    EXPECT_EQ(b->item(curve)->getRevision(), bCurveRevision);
    EXPECT_EQ(b->item(clock)->getRevision(), bClockRevision);
    EXPECT_FLOAT_EQ(asScalar(b->item(curve))->getValue(), 0.0f);

    // With a gone, setting b's time must reach only b's listeners. One left behind by a would be
    // notified after its destruction.
    a.reset();
    b->context.setTime(0.25f);
    EXPECT_FLOAT_EQ(asScalar(b->item(curve))->getValue(), 2.5f);
    EXPECT_FLOAT_EQ(asScalar(b->item(clock))->getValue(), 0.25f);
}

// The callback records the progress at each report made during the load. What is checked is the
// shape of the sequence: it starts at 0, never falls, and ends at 1.
TEST(GraphLoader, ProgressRisesFromZeroToOneAndReachesOneOnlyWhenFinished) {
    ShowBuilder show;
    for (int i = 0; i < 4; ++i) show.add(type_id::FloatOperator, constant(i));
    const auto bytes = show.build();
    std::vector<float> seen;
    GraphLoader loader(bytes, {},
                       [&](const GraphLoader& l) { seen.push_back(l.loadingProgress()); });
    EXPECT_EQ(loader.loadingProgress(), 0.0f);
    loader.load();
    ASSERT_GE(seen.size(), 10u);
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(seen.back(), 1.0f);
    // The loop stops before the last entry, so that entry alone may equal 1. A bar that was full
    // before the work finished would fail the strict comparison.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LE(seen[i], seen[i + 1]) << i;
        EXPECT_LT(seen[i], 1.0f) << i;
    }
    // After the stream (before any root) the bar stands at 0.3.
    EXPECT_NEAR(*std::find_if(seen.begin(), seen.end(), [](float p) { return p >= 0.3f; }), 0.3f,
                1e-6);
}

TEST(GraphLoader, LinkedParametersFollowTheirSource) {
    ShowBuilder show;
    const int32_t source = show.add(type_id::FloatOperator, constant(2.5));
    const int32_t pair = show.add(type_id::Float2Adapter);
    show.add(type_id::FloatOperator, constant(1.25), pair);
    show.add(type_id::FloatOperator, constant(-3), pair);
    // Sum's first parameter has two components, so its link names a Float2Adapter, whose two
    // inputs supply x and y.
    const int32_t sum = show.add(type_id::Sum, StreamWriter().linked(pair));
    const int32_t follower = show.add(type_id::FloatOperator, StreamWriter().linked(source));
    auto g = load(show.build());
    EXPECT_EQ(asScalar(g->item(follower))->getValue(), 2.5f);
    // Setting the source must mark the follower dirty through the link, although the follower has
    // no input from it. The new value is then computed when getValue asks for it.
    asScalar(g->item(source))->setValue(4.0f);
    EXPECT_TRUE(g->item(follower)->isDirty());
    EXPECT_EQ(asScalar(g->item(follower))->getValue(), 4.0f);
    // The Sum's Vector2Int range reads the adapter: (1.25, -3) rounds to (1, -2).
    const Vec2i range =
        static_cast<Vector2IntOperator*>(g->item(sum)->parameter(0))->getComponents();
    EXPECT_EQ(range.x, 1);
    // The expected -2 for -3 is what adding 0.5 and cutting toward zero gives: -2.5 becomes -2. In
    // the same way 1.25 becomes 1.75 and then 1. Rounding to the nearest integer would give -3.
    EXPECT_EQ(range.y, -2);
}

// --- malformed streams -------------------------------------------------------------------

struct Malformed {
    // One refused stream and the error expected from it. An offset of 0 means that the exact
    // position is not compared, only that it lies within the stream.
    const char* name;
    std::vector<uint8_t> bytes;
    size_t offset;
    const char* reason;  // a substring of the message
};

// A valid stream with a raw tail: length, the given tree+links bytes, then the tail sections.
std::vector<uint8_t> withLength(StreamWriter body) {
    // The length is written as 0 first and then overwritten with the full size, its own four bytes
    // included. Without a matching length the loader would refuse the stream for that reason and
    // never reach the fault under test.
    StreamWriter w;
    w.int32(0).append(body);
    w.patchInt32(0, static_cast<int32_t>(w.size()));
    return w.bytes;
}

// Faults in the tree and its cross links.
void addMalformedGraphs(std::vector<Malformed>& cases) {
    {
        StreamWriter w;  // tree: one node of id 9
        // The length takes bytes 0 to 3 and the tree count bytes 4 to 7, so the first node's type
        // id stands at offset 8.
        w.int32(1).int32(9).int32(0).int32(0).int32(0).int32(0);
        cases.push_back({"unknown type id", withLength(w), 8, "unknown type id 9"});
    }
    {
        StreamWriter w;  // a Clamp whose second constant is cut after one byte
        // The id ends at 12 and the first constant at 16. The second constant's mode byte is at 16
        // and its value starts at 17, which is the offset reported, not the end of the stream.
        w.int32(1).int32(type_id::Clamp).constFloat(0).byte(0).byte(1);
        cases.push_back(
            {"record cut short", withLength(w), 17, "stream ends while reading a Float constant"});
    }
    {
        StreamWriter w;
        // A count is checked against the bytes that remain before any node is read, so the fault
        // is placed at the count itself, offset 4.
        w.int32(1000000);
        cases.push_back({"tree count past the end", withLength(w), 4, "tree count of 1000000"});
    }
    {
        StreamWriter w;
        w.int32(0).int32(-2);
        cases.push_back({"negative cross-link count", withLength(w), 8, "is negative"});
    }
    {
        StreamWriter w;
        w.int32(0).int32(100);
        cases.push_back({"cross-link count past the end", withLength(w), 8, "runs past the end"});
    }
    {
        StreamWriter w;
        // The link count is at 16 and the record at 20, 24 and 28. The missing item 2 is the
        // second field, hence offset 24.
        w.int32(1).int32(type_id::Multiply).int32(0).int32(1).int32(1).int32(2).int32(0);
        cases.push_back({"cross link to a missing item", withLength(w), 24, "items are 1 to 1"});
    }
    {
        ShowBuilder s;
        const int32_t m = s.add(type_id::Multiply);
        const int32_t child = s.add(type_id::Multiply, {}, m);
        // The child already feeds m, so feeding m into the child closes a loop. Two nodes of 8
        // bytes end at 24, the link count ends at 28, and the offset is where the link's record
        // starts.
        s.crossLink(child, m, 0);
        cases.push_back({"cyclic cross link", s.build(), 28, "makes the graph cyclic"});
    }
    {
        ShowBuilder s;
        const int32_t m = s.add(type_id::Multiply);
        s.crossLink(m, m, 0);
        cases.push_back({"cross link into itself", s.build(), 20, "makes the graph cyclic"});
    }
    {
        ShowBuilder s;
        s.add(type_id::Multiply);
        s.add(type_id::Multiply);
        // Two nodes put the link count at 24 and the record at 28. The position is its third
        // field, at 36.
        s.crossLink(1, 2, -1);
        cases.push_back({"negative input position", s.build(), 36, "position -1 is negative"});
    }
    {
        ShowBuilder s;  // a parameter linked to its own owner
        // The link's mode byte is at 12 and the item number at 13. Faults in a link are reported
        // at the item number, so 13 recurs for links in the first node's first parameter.
        s.add(type_id::Clamp, StreamWriter().linked(1).constFloat(1));
        cases.push_back({"cyclic parameter link", s.build(), 13, "makes the graph cyclic"});
    }
    // An adapter's components read the adapter's inputs, and the adapter is an input of its
    // consumer: both are edges a cycle may run through, though invalidation skips them.
    cases.push_back({"input cycle through an adapter", hostile::adapterCycle(), 32,
                     "the cross link from item 1 into item 2 makes the graph cyclic"});
    {
        ShowBuilder s;  // a Noise under an adapter, its range linked to that adapter
        const int32_t pair = s.add(type_id::Float2Adapter);
        // The adapter takes bytes 8 to 15 and the Noise id 16 to 19. The mode byte is at 20 and
        // the linked item at 21.
        s.add(type_id::Noise, StreamWriter().linked(pair).constInt(0), pair);
        cases.push_back(
            {"parameter link through an adapter", s.build(), 21, "a linked parameter makes"});
    }
    {
        // The second cross link closes a cycle; the third names a missing item and the link
        // phase would close another: the first fault in stream order is the one reported.
        ShowBuilder s;
        const int32_t a = s.add(type_id::Multiply);
        const int32_t b = s.add(type_id::Multiply, {}, a);
        // This link is harmless until the first cross link feeds item 3 into a, which makes a loop
        // of a and item 3. Parameter links are checked after the cross links, so that fault must
        // not be the one reported.
        s.add(type_id::FloatOperator, StreamWriter().linked(a));
        s.crossLink(a, 3, 0);
        // The two products end at 24, the linked scalar with its child count at 37, and the link
        // count at 41. One link record of 12 bytes follows, so this second one starts at 53.
        s.crossLink(b, a, 0);
        s.crossLink(b, 9, 0);
        cases.push_back({"first of several faults", s.build(), 53,
                         "the cross link from item 1 into item 2 makes the graph cyclic"});
    }
}

// Faults in the parameters: links and curves.
void addMalformedParameters(std::vector<Malformed>& cases) {
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, StreamWriter().linked(5));
        cases.push_back({"link to a missing item", s.build(), 13, "names item 5"});
    }
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, StreamWriter().linked(2));
        s.add(type_id::ArrayConstant, StreamWriter().constInt(1).constFloat(0));
        cases.push_back({"scalar linked to an array", s.build(), 13, "not a scalar operator"});
    }
    {
        ShowBuilder s;
        s.add(type_id::Noise, StreamWriter().linked(2).constInt(0));
        s.add(type_id::Float4Adapter);
        cases.push_back({"two components linked to a Float4Adapter", s.build(), 13,
                         "expected a Float2Adapter"});
    }
    {
        // A Camera whose second parameter, a Vector3Float, is linked.
        StreamWriter w;
        w.int32(1).int32(type_id::Camera);
        int field = 0;
        for (const FieldSchema& f : findClass(type_id::Camera)->fields) {
            // Only the second field is linked. The others get valid constants from the schema, so
            // nothing else in the record can stop the load first.
            if (field++ == 1)
                w.linked(1);
            else
                constantRecord(w, f.param, field);
        }
        w.int32(0).int32(0).int32(0).int32(0);
        cases.push_back({"three-component link", withLength(w), 18,
                         "three-component parameters cannot be linked"});
    }
    {
        ShowBuilder s;
        // After the mode byte at 12, the curve holds two integers at 13 and 17 and its key count
        // at 21. An empty curve has no value to give, so the count itself is the fault.
        s.add(type_id::FloatOperator, StreamWriter().animated().curve(0, 0, {}));
        cases.push_back({"curve without keys", s.build(), 21, "no keys"});
    }
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, StreamWriter().animated().curve(0, 4, {{0, 0}}));
        cases.push_back({"curve mode outside 0 to 3", s.build(), 17, "outside 0 to 3"});
    }
    {
        ShowBuilder s;
        // Keys start at 25 and take 17 bytes each, so the second key is at 42. Equal times are
        // refused as well: the times must strictly rise.
        s.add(type_id::FloatOperator, StreamWriter().animated().curve(0, 0, {{1, 0}, {1, 1}}));
        cases.push_back({"keys out of time order", s.build(), 42, "time"});
    }
    {
        ShowBuilder s;
        // A key is five three-byte floats and then two type bytes. The first type byte is thus at
        // 25 + 15 = 40, and it holds the 4 that is out of range.
        KeyRecord k{0, 0, 0, 0, 0, 4, 0};
        s.add(type_id::FloatOperator, StreamWriter().animated().curve(0, 0, {k}));
        cases.push_back({"interpolation type outside 0 to 3", s.build(), 40, "outside 0 to 3"});
    }
}

// Faults after the graph: the timeline, the bindings and the stream's length.
void addMalformedTails(std::vector<Malformed>& cases) {
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, constant(1));
        // The node ends at 20, the link count at 24 and the clip count at 28, which is where the
        // clip's record begins with its item number.
        s.track({{2, 0, 1}});
        cases.push_back({"clip of a missing item", s.build(), 28, "a timeline clip names item 2"});
    }
    {
        StreamWriter w;
        w.int32(0).int32(0).int32(-1);
        cases.push_back({"negative clip count", withLength(w), 12, "clip count of -1 is negative"});
    }
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, constant(1));
        // Three entries are given where five settings and the audio target are needed. The list is
        // refused at its count, before any entry is resolved.
        s.bindings({1, 1, 1});
        cases.push_back({"too few bindings", s.build(), 28, "six entries are needed"});
    }
    {
        ShowBuilder s;
        const auto t = addBindingTargets(s);
        // The array, item 6, is put in the third place, which belongs to msLinear. The message
        // must name both the setting and the item.
        s.bindings({t[0], t[1], t[5], t[3], t[4], t[5]});
        cases.push_back(
            {"array bound to a setting", s.build(), 0,
             "the msLinear binding names item 6 (ArrayConstant), which is not a scalar"});
    }
    {
        ShowBuilder s;
        const auto t = addBindingTargets(s);
        s.bindings({t[0], t[1], t[2], t[3], t[4], t[0]});
        cases.push_back({"scalar as the audio target", s.build(), 0, "not an array operator"});
    }
    {
        ShowBuilder s;
        s.add(type_id::FloatOperator, constant(1));
        auto bytes = s.build();
        // One extra byte after a complete stream is a fault too: the length field must equal the
        // size exactly, not merely fit within it.
        bytes.push_back(0);
        cases.push_back(
            {"length field disagrees with the size", bytes, 0, "the length field says"});
        bytes = s.build();
        bytes.resize(bytes.size() - 1);
        cases.push_back({"stream cut in the bindings", bytes, 0, "the length field says"});
    }
    {
        StreamWriter w;  // ExternalBitmapRAW claiming more pixels than there are
        // Width and height are plain integers at 12 and 16, and the pixels would start at 20. The
        // claimed million pixels must be compared with the remaining bytes before anything of that
        // size is read.
        w.int32(1).int32(type_id::ExternalBitmapRAW).int32(1000).int32(1000);
        cases.push_back({"pixel block past the end", withLength(w), 20, "runs past the end"});
    }
}

std::vector<Malformed> malformedStreams() {
    std::vector<Malformed> cases;
    addMalformedGraphs(cases);
    addMalformedParameters(cases);
    addMalformedTails(cases);
    return cases;
}

// Only StreamError is caught, so any other exception fails the test. A stream that loads is noted
// as a failure and the loop goes on to the remaining cases.
TEST(GraphLoader, MalformedStreamsStopWithTheOffsetAndReason) {
    for (const Malformed& c : malformedStreams()) {
        try {
            GraphLoader loader(c.bytes, {});
            loader.load();
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const StreamError& e) {
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
            if (c.offset != 0) {
                EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
            }
            // An offset equal to the size is allowed, since a read can fail exactly at the end.
            EXPECT_LE(e.offset(), c.bytes.size()) << c.name;
        }
    }
}

TEST(GraphLoader, EveryPrefixOfAValidStreamIsRefusedCleanly) {
    ShowBuilder loading;
    loading.add(type_id::LocalTime);
    ShowBuilder show;
    show.preamble(loading);
    const auto targets = addBindingTargets(show);
    const int32_t ramp =
        show.add(type_id::FloatOperator,
                 StreamWriter().animatedScalar(1, 2, {{0, 0}, {2, 4, 0.5, 0, 0, 1, 1}}));
    show.add(type_id::Text, StreamWriter()
                                .constVec2i(0, 0)
                                .constColor(1, 2, 3, 4)
                                .constInt(12)
                                .string("Arial")
                                .constInt(0)
                                .constInt(0)
                                .constVec2i(0, 5)
                                .string("hello"));
    show.crossLink(ramp, targets[0], 0);
    show.track({{ramp, 0, 10}});
    show.bindings(targets);
    const auto bytes = show.build();
    // The whole stream has to load first. Otherwise the refusals below could come from a fault in
    // the show and not from the cut.
    ASSERT_NO_THROW(load(bytes));
    // The lengths run from 0, an empty vector, to one byte short of the whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_THROW(load(prefix), StreamError) << n;
    }
}

TEST(GraphLoader, MoreThan9999NodesAreRefused) {
    for (int32_t nodes : {9999, 10000}) {
        StreamWriter w;
        w.int32(nodes);
        // A childless product takes 8 bytes, a type id and a child count, so node 10000 starts at
        // 8 + 9999 * 8, the offset expected below. The limit is inclusive: 9999 nodes still load.
        for (int32_t i = 0; i < nodes; ++i) w.int32(type_id::Multiply).int32(0);
        w.int32(0).int32(0).int32(0);
        auto bytes = withLength(w);
        if (nodes == 9999) {
            EXPECT_EQ(load(bytes)->nodeCount(), 9999);
        } else {
            try {
                load(bytes);
                ADD_FAILURE() << "loaded 10000 nodes";
            } catch (const StreamError& e) {
                EXPECT_EQ(e.offset(), 8u + 9999u * 8u);
                EXPECT_NE(e.reason().find("more than 9999 nodes"), std::string::npos);
            }
        }
    }
}

TEST(GraphLoader, ClipLocalTimesKeepOnePerPathWithinTheFrameBound) {
    // Every path from the clip's operator to its LocalTime adds one entry; each entry's
    // setValue starts a wave over all paths above the LocalTime.
    {
        auto g = load(hostile::localTimeLadder(6));
        ASSERT_EQ(g->clips.size(), 1u);
        // Six levels with two paths each give 2^6 = 64 entries, though there is only one LocalTime
        // at the bottom.
        EXPECT_EQ(g->clips[0]->localTimes().count(), 64);
    }
    // Sixteen levels already make 65536 entries, each starting a wave over as many paths. Such a
    // clip has to be refused by calculation, not by running it.
    for (int levels : {16, 20}) {
        try {
            load(hostile::localTimeLadder(levels));
            ADD_FAILURE() << levels << " levels loaded";
        } catch (const StreamError& e) {
            EXPECT_NE(e.reason().find("operators in one frame"), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find("the clip on item"), std::string::npos) << e.what();
        }
    }
}

TEST(GraphLoader, LongLinkChainsLoadOrAreRefusedByDepth) {
    // Each link joins the head of all the links before it; the loader checks for cycles once.
    auto g = load(hostile::linkedChain(4000));
    // Reading item 1 pulls the value through the chain of links, so a chain that was accepted must
    // also be one the evaluation can follow.
    EXPECT_EQ(asScalar(g->item(1))->getValue(), 1.0f);
    try {
        load(hostile::linkedChain(9999));
        ADD_FAILURE() << "a chain of 9999 loaded";
    } catch (const StreamError& e) {
        // The fault is placed at the first node, offset 8, because that is where the longest chain
        // starts.
        EXPECT_EQ(e.offset(), 8u);
        EXPECT_NE(e.reason().find("starts a chain of 9999 operators"), std::string::npos)
            << e.what();
    }
}

TEST(GraphLoader, GraphsThatWouldExplodeOrOverflowAreRefused) {
    // A ladder of products, each taking the previous one twice: one invalidate at the bottom
    // would visit 2^n operators.
    ShowBuilder ladder;
    int32_t previous = ladder.add(type_id::FloatOperator, constant(1));
    for (int i = 0; i < 40; ++i) {
        // Each product is a root without tree children, and both of its inputs come from cross
        // links. The ladder is only 41 operators deep, so its number of paths is the trouble and
        // not its depth.
        const int32_t next = ladder.add(type_id::Multiply);
        ladder.crossLink(next, previous, 0);
        ladder.crossLink(next, previous, 1);
        previous = next;
    }
    EXPECT_THROW(load(ladder.build()), StreamError);

    // A chain deeper than the stack can follow.
    StreamWriter w;
    const int32_t depth = 5000;
    // The 1 is the tree count in the first round and the child count of the preceding product in
    // each later one. The 0 after the loop closes the innermost product.
    for (int32_t i = 0; i < depth; ++i) w.int32(1).int32(type_id::Multiply);
    w.int32(0);
    w.int32(0).int32(0).int32(0);
    try {
        load(withLength(w));
        ADD_FAILURE() << "loaded a chain of " << depth;
    } catch (const StreamError& e) {
        EXPECT_NE(e.reason().find("chain of"), std::string::npos) << e.what();
    }
}

// --- budgets ----------------------------------------------------------------------------

constexpr int32_t kCanvas = 18, kTorus = 66;

// A Canvas of w x h whose child is given.
StreamWriter canvasRecord(int32_t w, int32_t h) {
    // Width and height are bare integers without a mode byte, so they are known as soon as the
    // record is read. That is why an oversized Canvas can be refused at load.
    return StreamWriter().int32(w).int32(h).constColor(1, 2, 3, 255);
}

// The radius is passed as a finished record, so a test can make it constant or let it follow time.
StreamWriter blurRecord(int32_t kernel, StreamWriter radius) {
    return StreamWriter().constInt(kernel).constInt(2).constInt(0).append(radius).constInt(1);
}

// A show that is well formed but costs too much, with the limits to load it under.
struct OverBudget {
    const char* name;
    std::vector<uint8_t> bytes;
    ResourceLimits limits;
    const char* reason;  // a substring of the message, naming the node
};

void expectRefused(const OverBudget& c) {
    try {
        GraphLoader loader(c.bytes, {});
        // The limits must be set before load, since sizes are charged to the meter while the nodes
        // are being read.
        loader.graph().meter.setLimits(c.limits);
        loader.load();
        ADD_FAILURE() << c.name << ": loaded";
    } catch (const BudgetError& e) {
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
        EXPECT_LE(e.offset(), c.bytes.size()) << c.name;
    }
}

TEST(GraphLoader, TheMemoryBudgetNamesTheNodeThatPassesIt) {
    // 4000 arrays of 4 MiB each: refused before precalculation allocates any of them.
    try {
        load(hostile::arrayFlood(4000));
        ADD_FAILURE() << "the array flood loaded";
    } catch (const BudgetError& e) {
        // 2 GiB holds exactly 512 arrays of 4 MiB, so item 513 is the first to pass it. The 512
        // records before it take 17 bytes each.
        EXPECT_EQ(e.offset(), 8u + 512u * 17u);
        EXPECT_NE(e.reason().find("item 513 (ArrayConstant) needs 4 MiB"), std::string::npos)
            << e.what();
        EXPECT_NE(e.reason().find("past the memory budget of 2 GiB"), std::string::npos)
            << e.what();
    }

    ResourceLimits small;
    small.memoryBytes = int64_t{64} << 20;
    std::vector<OverBudget> cases;
    {
        ShowBuilder s;  // constant sizes: refused at load
        // 4096 * 4096 pixels of 4 bytes are exactly 64 MiB, which the limit still admits. The 1
        // KiB of the second Canvas, 16 * 16 * 4, is what passes it.
        s.add(kCanvas, canvasRecord(4096, 4096));
        s.add(kCanvas, canvasRecord(16, 16));
        cases.push_back({"canvases", s.build(), small, "item 2 (Canvas) needs 1 KiB"});
    }
    {
        ShowBuilder s;  // images without an input take the default size, 1 MiB
        for (int i = 0; i < 100; ++i) {
            s.add(type_id::Rect, schemaRecord(*findClass(type_id::Rect), RecordMode::Constant));
        }
        cases.push_back({"default-sized images", s.build(), small,
                         "item 65 (Rect) needs 1 MiB for its result, which brings the show's "
                         "results to at least 65 MiB"});
    }
    {
        ShowBuilder s;
        s.add(kTorus,
              StreamWriter().constVec2i(512, 512).constVec2(1, 0.5).constVec2(360, 360).constVec2(
                  0, 0));
        cases.push_back({"torus", s.build(), small, "item 1 (Torus) needs 68 MiB"});
    }
    {
        // Sizes that follow other nodes: refused when computed. Each blur holds its image and
        // the pass between its two directions.
        ShowBuilder s;
        const int32_t a = s.add(type_id::Blur, blurRecord(0, StreamWriter().constInt(2)));
        const int32_t b = s.add(type_id::Blur, blurRecord(0, StreamWriter().constInt(2)), a);
        // The Canvas takes 2048 * 2048 * 4 bytes = 16 MiB and each blur twice that. Inputs are
        // computed first: 16 + 32 = 48 MiB fits, and item 1 would bring it to 80.
        s.add(kCanvas, canvasRecord(2048, 2048), b);
        cases.push_back(
            {"blurs over a canvas", s.build(), small, "item 1 (Blur) needs 32 MiB for its result"});
    }
    {
        // Counts linked to a product of 1024 x 1024.
        ShowBuilder s;
        const int32_t m = s.add(type_id::Multiply);
        s.add(type_id::FloatOperator, constant(1024), m);
        s.add(type_id::FloatOperator, constant(1024), m);
        for (int i = 0; i < 20; ++i) {
            // The count is 1024 * 1024 floats, or 4 MiB for each array. Items 1 to 3 are the
            // product and its inputs, so the arrays begin at item 4. Sixteen of them, up to item
            // 19, fill the 64 MiB.
            s.add(type_id::ArrayConstant, StreamWriter().linked(m).constFloat(1));
        }
        cases.push_back(
            {"linked array counts", s.build(), small, "item 20 (ArrayConstant) needs 4 MiB"});
    }
    for (const OverBudget& c : cases) expectRefused(c);
}

// Work is limited separately from memory: these shows have modest results but take too many steps
// to compute them.
TEST(GraphLoader, TheWorkBudgetsNameTheNodeThatPassesThem) {
    ResourceLimits small;
    small.precalcWork = int64_t{1} << 24;
    const std::vector<OverBudget> cases = {
        // Smoothing a torus whose corners crowd together compares each with hundreds.
        {"crowded smoothing", hostile::crowdedSmoothing(22, 2000, 1), small,
         "item 1 (MeshSmoothNormals) passes the precalculation's work budget"},
        // A Gaussian blur of radius 1000 reads 2001 taps a pixel in each direction.
        {"wide blur",
         [] {
             ShowBuilder s;
             const int32_t blur =
                 s.add(type_id::Blur, blurRecord(2, StreamWriter().constInt(1000)));
             // 1024 * 1024 pixels with 2001 taps in two directions come to about 4.2 billion
             // reads, enough to pass even the default limits.
             s.add(kCanvas, canvasRecord(1024, 1024), blur);
             return s.build();
         }(),
         ResourceLimits{}, "item 1 (Blur) passes the precalculation's work budget"},
    };
    for (const OverBudget& c : cases) expectRefused(c);

    // A blur whose radius grows with time: cheap at precalculation, past one frame's budget
    // when the time reaches it.
    ShowBuilder s;
    // The radius is 1 at time 0 and about 500 at time 0.5. Precalculation at the start therefore
    // passes, and only the later frame costs about 2.1 billion reads.
    const int32_t blur = s.add(
        type_id::Blur, blurRecord(2, StreamWriter().animatedScalar(0, 0, {{0, 1}, {1, 1000}})));
    s.add(kCanvas, canvasRecord(1024, 1024), blur);
    auto g = load(s.build());
    g->context.setTime(0.5f);
    try {
        // Setting the time computes no image by itself. The cost falls due in process, so the
        // error is thrown here and still names the node's offset from the stream.
        g->item(blur)->process();
        ADD_FAILURE() << "a blur of radius 500 fitted in one frame";
    } catch (const BudgetError& e) {
        EXPECT_EQ(e.offset(), 8u);
        EXPECT_NE(e.reason().find("item 1 (Blur) passes one frame's work budget"),
                  std::string::npos)
            << e.what();
    }
    // The next frame starts afresh.
    g->context.setTime(0.0f);
    // Going back to time 0 brings the radius back to 1. The refused frame must leave behind
    // neither its spent budget nor a half-finished state that stops the blur from running again.
    EXPECT_NO_THROW(g->item(blur)->process());
}

}  // namespace
