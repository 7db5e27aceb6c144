// The evaluation protocol: pull on demand, push invalidation to every path.

#include <gtest/gtest.h>

#include "base/ptr_list.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/local_time.h"
#include "scalar/multiply.h"

namespace {

using namespace qf;

// Counts its computations.
class CountingScalar : public FloatOperator {
public:
    int computations = 0;
    void process() override {
        // The check comes before the count, so a call on a clean operator leaves computations
        // alone: it counts real work, not calls.
        if (!dirty_) return;
        ++computations;
        FloatOperator::process();
    }
};

// Each connect adds its own entry to the producer's outputs, even for the same consumer, and an
// invalidation walks every entry. Two entries therefore raise the consumer's revision by two.
TEST(OperatorProtocol, AProducerUsedTwiceInvalidatesItsConsumerTwice) {
    FloatOperator producer;
    Multiply consumer;
    consumer.connect(&producer);
    consumer.connect(&producer);
    ASSERT_EQ(producer.outputs().size(), 2u);
    const int32_t before = consumer.getRevision();
    producer.invalidate();
    EXPECT_EQ(consumer.getRevision(), before + 2);
}

TEST(OperatorProtocol, InvalidatingADirtyOperatorStillCountsAndPassesOn) {
    FloatOperator source, sink;
    sink.connect(&source);
    ASSERT_TRUE(source.isDirty());
    source.invalidate();
    source.invalidate();
    // A new operator starts dirty at revision 1, so two invalidations give 3. The dirty flag does
    // not cut the second one short, neither here nor on its way to the sink.
    EXPECT_EQ(source.getRevision(), 3);
    EXPECT_EQ(sink.getRevision(), 3);
}

TEST(OperatorProtocol, ResultsArePulledOnceUntilInvalidated) {
    CountingScalar source;
    source.setValue(2.0f);
    FloatOperator follower;
    follower.connect(&source);
    EXPECT_EQ(follower.getValue(), 2.0f);
    EXPECT_EQ(follower.getValue(), 2.0f);
    EXPECT_EQ(source.computations, 1);
    const int32_t revision = follower.getRevision();
    follower.process();  // clean: nothing happens
    EXPECT_EQ(follower.getRevision(), revision);
    source.setValue(5.0f);
    // Checked before getValue, which would pull the new value and leave the follower clean again.
    EXPECT_TRUE(follower.isDirty());
    EXPECT_EQ(follower.getValue(), 5.0f);
    EXPECT_EQ(source.computations, 2);
}

TEST(OperatorProtocol, ParametersDirtyTheirOwnerAndDeleteOnce) {
    Multiply noParameters;
    EXPECT_EQ(noParameters.parameterCount(), 0);
    noParameters.deleteParameters();

    struct Owner : FloatOperator {
        // The initializer runs during Owner's construction, after its FloatOperator base is ready,
        // and makes the owner the parameter's output.
        IntOperator* index = addParameter<IntOperator>("index");
    } withParameter;
    ASSERT_EQ(withParameter.parameterCount(), 1);
    EXPECT_EQ(withParameter.index->outputs(), std::vector<Operator*>{&withParameter});
    // Operators start dirty, so without this the isDirty check below would pass even if setValue
    // told the owner nothing.
    withParameter.clearDirty();
    withParameter.index->setValue(withParameter.index->getValue());  // same value still counts
    EXPECT_TRUE(withParameter.isDirty());
    EXPECT_EQ(withParameter.getRevision(), 2);
    // From here on index dangles. The slot itself stays and reads as null, which makes the second
    // call harmless.
    withParameter.deleteParameters();
    EXPECT_EQ(withParameter.parameter(0), nullptr);
    withParameter.deleteParameters();  // entries are null: nothing to delete
}

TEST(PtrList, GrowsByItsRuleAndShiftsOnInsertAndRemove) {
    PtrList list(4);
    EXPECT_EQ(list.capacityBytes(), 128);
    // The list copies the bytes behind the pointer, so passing the address of a changing loop
    // variable is fine.
    for (int32_t i = 0; i < 31; ++i) list.append(&i);
    EXPECT_EQ(list.capacityBytes(), 128);  // 31 elements fit the first storage
    const int32_t last = 31;
    // The 32nd element would end exactly at byte 128 (32 * 4), yet the list grows: it needs more
    // room than the elements fill.
    list.append(&last);
    EXPECT_EQ(list.capacityBytes(), 504);
    ASSERT_EQ(list.count(), 32);

    const int32_t three[3] = {100, 101, 102};
    // Arguments are count, data, index. Old elements from index 1 move up by three, so 1 lands at
    // 4 and 31 at 34.
    list.insert(3, three, 1);
    EXPECT_EQ(list.count(), 35);
    auto at = [&](int32_t i) { return *static_cast<int32_t*>(list.get(i)); };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(1), 100);
    EXPECT_EQ(at(3), 102);
    EXPECT_EQ(at(4), 1);
    EXPECT_EQ(at(34), 31);

    list.remove(34);  // the last element: only the count changes
    EXPECT_EQ(list.count(), 34);
    list.remove(34);  // at the count: nothing
    list.remove(1000);
    EXPECT_EQ(list.count(), 34);
    list.remove(0);
    EXPECT_EQ(at(0), 100);

    // The element size differs on purpose: assignment must replace 8 by 4 along with the contents,
    // in storage of its own.
    PtrList copy(8);
    copy = list;
    EXPECT_EQ(copy.elementSize(), 4);
    EXPECT_EQ(copy.count(), list.count());
    EXPECT_EQ(copy.capacityBytes(), list.capacityBytes());
    EXPECT_NE(copy.get(0), list.get(0));
    EXPECT_EQ(*static_cast<int32_t*>(copy.get(5)), at(5));
}

TEST(PtrList, LargeInsertsAlwaysGetRoom) {
    PtrList list(4);
    std::vector<int32_t> many(1000, 7);
    list.insert(1000, many.data(), 0);
    // Splits the existing elements at 500 while the need doubles from 4000 to 8000 bytes.
    list.insert(1000, many.data(), 500);
    EXPECT_EQ(list.count(), 2000);
    EXPECT_GE(list.capacityBytes(), 2000 * 4);
}

TEST(DemoContext, TimeReachesEveryListenerEveryTime) {
    DemoContext context;
    EXPECT_EQ(context.getScreenSize().x, 640);
    EXPECT_EQ(context.getScreenSize().y, 480);
    FloatOperator a, b;
    context.addTimeListener(&a);
    context.addTimeListener(&b);
    context.setTime(1.5f);
    context.setTime(1.5f);  // the same time invalidates again
    EXPECT_EQ(a.getRevision(), 3);
    EXPECT_EQ(b.getValue(), 1.5f);
}

TEST(DemoContext, LocalTimeListensForItsWholeLife) {
    DemoContext context;
    FloatOperator other;
    context.addTimeListener(&other);
    {
        // The inner scope destroys the clock while the context still lives; its destructor must
        // take it off the listener list, leaving the earlier listener in place.
        LocalTime clock;
        clock.listenTo(context);
        EXPECT_EQ(context.timeListeners().count(), 2);
        context.setTime(4.0f);
        EXPECT_EQ(clock.getValue(), 4.0f);
    }
    // Stops the test on a wrong count, so entry 0 is read only when it exists.
    ASSERT_EQ(context.timeListeners().count(), 1);
    EXPECT_EQ(context.timeListeners().pointerAt<Operator>(0), &other);
}

}  // namespace
