// Scalar nodes and adapters: which inputs they read and how they pass changes on.

#include <gtest/gtest.h>

#include "core/float_adapters.h"
#include "core/float_operator.h"
#include "scalar/switch_float.h"

namespace {

using namespace qf;

TEST(FloatOperator, FollowsExactlyOneInputAndIgnoresTwo) {
    FloatOperator a, b, node;
    a.setValue(3.0f);
    b.setValue(4.0f);
    node.setValue(9.0f);
    node.connect(&a);
    EXPECT_EQ(node.getValue(), 3.0f);
    node.connect(&b);
    // Forces a recomputation, so that the 3 below shows the rule for two inputs and not just a
    // value left over from the last read.
    node.invalidate();
    EXPECT_EQ(node.getValue(), 3.0f);  // two inputs: keeps its value
}

TEST(SwitchFloat, PicksByIndexClampingPastTheEndAndNegativesToTheLast) {
    struct Case {
        int inputs;
        int32_t index;
        // With five inputs, index 7 and index -1 both end at input 4, which holds 40. A single
        // input is chosen even by index 3, and with no inputs the node keeps the -5 set
        // beforehand.
        float expected;  // input i holds 10 * i
    } cases[] = {{5, 2, 20}, {5, 7, 40}, {5, -1, 40}, {5, 0, 0}, {1, 3, 0}, {0, 1, -5}};
    for (const Case& c : cases) {
        // Declared before the node so that it is destroyed after it: the node never outlives the
        // inputs it points to.
        std::vector<std::unique_ptr<FloatOperator>> inputs;
        SwitchFloat node;
        node.setValue(-5.0f);
        for (int i = 0; i < c.inputs; ++i) {
            inputs.push_back(std::make_unique<FloatOperator>());
            inputs.back()->setValue(10.0f * static_cast<float>(i));
            node.connect(inputs.back().get());
        }
        // The cast is unchecked, so parameter 0 of the switch has to remain its integer index.
        static_cast<IntOperator*>(node.parameter(0))->setValue(c.index);
        EXPECT_EQ(node.getValue(), c.expected) << c.inputs << " inputs, index " << c.index;
    }
}

TEST(FloatAdapters, ComponentsReadTheAdapterInputsOrZero) {
    FloatOperator x, y;
    x.setValue(1.5f);
    y.setValue(-2.0f);
    Float4Adapter adapter;
    adapter.connect(&x);
    adapter.connect(&y);
    EXPECT_EQ(adapter.component(0)->getValue(), 1.5f);
    EXPECT_EQ(adapter.component(1)->getValue(), -2.0f);
    EXPECT_EQ(adapter.component(2)->getValue(), 0.0f);
    EXPECT_EQ(adapter.component(3)->getValue(), 0.0f);
    x.setValue(6.0f);  // no caching: the new value shows at once
    EXPECT_EQ(adapter.component(0)->getValue(), 6.0f);
}

TEST(FloatAdapters, InvalidateReachesComponentsButNotTheAdapterOutputs) {
    Float2Adapter adapter;
    FloatOperator parent, linkedComponent;
    parent.connect(&adapter);  // the adapter as a tree child of some node
    linkedComponent.connect(adapter.component(1));
    // Both flags are cleared after the wiring, so whatever is dirty later was made so by the
    // invalidate call alone.
    parent.clearDirty();
    linkedComponent.clearDirty();
    const int32_t parentRevision = parent.getRevision();
    adapter.invalidate();
    EXPECT_EQ(adapter.getRevision(), 2);
    EXPECT_EQ(adapter.component(0)->getRevision(), 2);
    EXPECT_EQ(adapter.component(1)->getRevision(), 2);
    EXPECT_TRUE(linkedComponent.isDirty());
    EXPECT_FALSE(parent.isDirty());
    EXPECT_EQ(parent.getRevision(), parentRevision);
}

}  // namespace
