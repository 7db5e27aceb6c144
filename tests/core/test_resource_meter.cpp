// The show's budgets: byte sizes as users write them, and how the meter counts results and
// work.

#include <gtest/gtest.h>

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/graph.h"
#include "core/resource_meter.h"
#include "support/show_builder.h"

namespace {

using namespace qf;

// A count is a whole positive number with an optional unit, in either case, where each unit is a
// power of 1024 and may end in B or iB. Anything else gives nullopt, including zero, signs,
// fractions and trailing letters. So does overflow: 99999999999T has digits that fit in 64 bits
// but a product that doesn't, while the last case is too large before any unit applies.
TEST(ResourceMeter, ByteCountsReadAsUsersWriteThem) {
    const struct {
        const char* text;
        std::optional<int64_t> bytes;
    } cases[] = {
        {"1048576", 1048576},
        {"640K", 640 * 1024},
        {"512M", int64_t{512} << 20},
        {"4G", int64_t{4} << 30},
        {"4GiB", int64_t{4} << 30},
        {"2gb", int64_t{2} << 30},
        {"1T", int64_t{1} << 40},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"G", std::nullopt},
        {"-1G", std::nullopt},
        {"1.5G", std::nullopt},
        {"12Q", std::nullopt},
        {"4Gigs", std::nullopt},
        {"99999999999T", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseByteCount(c.text), c.bytes) << c.text;
}

TEST(ResourceMeter, ResultsReplaceWhatTheirNodeHeldAndShrinkingAlwaysFits) {
    Graph show;
    ResourceLimits limits;
    limits.memoryBytes = 1000;
    show.meter.setLimits(limits);
    // Making operators through the show's arena is what ties them to its meter.
    auto* a = show.arena.make<FloatOperator>();
    auto* b = show.arena.make<FloatOperator>();
    a->holdResultBytes(600);
    a->holdResultBytes(700);  // replaces the 600
    EXPECT_EQ(show.meter.heldBytes(), 700);
    // 700 + 400 = 1100 is over the budget of 1000. The 300 that follows lands exactly on 1000,
    // which is still allowed.
    EXPECT_THROW(b->holdResultBytes(400), BudgetError);
    b->holdResultBytes(300);
    EXPECT_EQ(show.meter.heldBytes(), 1000);
    limits.memoryBytes = 10;
    show.meter.setLimits(limits);
    // The total becomes 1000 - 700 + 100 = 400, far above the new limit of 10, yet giving memory
    // back must not throw.
    EXPECT_NO_THROW(a->holdResultBytes(100));  // over the budget, but smaller than before
    EXPECT_EQ(show.meter.heldBytes(), 400);
}

TEST(ResourceMeter, WorkCountsForThePrecalculationOrForEachFrame) {
    Graph show;
    ResourceLimits limits;
    limits.precalcWork = 100;
    limits.frameWork = 10;
    show.meter.setLimits(limits);
    auto* op = show.arena.make<FloatOperator>();
    show.meter.beginPrecalculation();
    // Between begin and end, work counts against precalcWork: 60 fits in 100, but 60 + 50 = 110
    // does not.
    op->spendWork(60);
    EXPECT_THROW(op->spendWork(50), BudgetError);
    show.meter.endPrecalculation();

    show.context.setTime(1.0f);
    op->spendWork(8);
    // 8 + 8 = 16 passes the frame budget of 10. The 60 spent earlier plays no part here.
    EXPECT_THROW(op->spendWork(8), BudgetError);
    // Setting the time starts the next frame.
    show.context.setTime(1.0f);
    // The time is the same as before, so it is the call to setTime that clears the frame's count,
    // not a change of value. The total afterwards is 8, not 16.
    EXPECT_NO_THROW(op->spendWork(8));
    EXPECT_EQ(show.meter.frameWorkSpent(), 8);

    // Operators made outside a show count nowhere.
    FloatOperator loose;
    EXPECT_NO_THROW(loose.spendWork(int64_t{1} << 40));
    EXPECT_NO_THROW(loose.holdResultBytes(int64_t{1} << 40));
}

// Drawing has a budget of its own, for each frame and for the precalculation, apart from what
// they compute; a screen larger than the default has as much more as it has pixels.
TEST(ResourceMeter, DrawingCountsApartAndGrowsWithTheScreen) {
    Graph show;
    ResourceLimits limits;
    limits.frameWork = 10;
    limits.frameDrawing = 1000;
    show.meter.setLimits(limits);
    auto* op = show.arena.make<FloatOperator>();
    const struct {
        int32_t width, height;
        int64_t budget;
    } screens[] = {{640, 480, 1000}, {1024, 768, 1000}, {2048, 768, 2000}, {4096, 3072, 16000}};
    for (const auto& s : screens) {
        show.context.setScreenSize(s.width, s.height);
        EXPECT_EQ(show.meter.frameDrawingBudget(), s.budget) << s.width << "x" << s.height;
    }
    show.context.setScreenSize(1024, 768);

    show.meter.beginPrecalculation();
    op->spendDrawing(900);
    EXPECT_THROW(op->spendDrawing(200), BudgetError);
    show.meter.endPrecalculation();

    show.context.setTime(1.0f);
    op->spendWork(9);  // the frame's work does not take from its drawing
    op->spendDrawing(1000);
    try {
        op->spendDrawing(1);
        ADD_FAILURE() << "drew past the budget";
    } catch (const BudgetError& e) {
        EXPECT_NE(e.reason().find("passes one frame's drawing budget of 1e+03 units"),
                  std::string::npos)
            << e.what();
    }
    show.context.setTime(2.0f);
    EXPECT_NO_THROW(op->spendDrawing(1000));
    EXPECT_EQ(show.meter.frameDrawingSpent(), 1000);
}

}  // namespace
