// The frames of a range: how many fit, where each falls, and that render and bench, which both
// count and place their frames by it, agree.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "quillfen/frame_range.h"
#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;
using qf::cli::FrameRange;

struct RangeCase {
    const char* name;
    double from, to;
    int32_t fps;
    int64_t frames;
    bool onGrid;
    int64_t framesBefore;  // the frames a render from 0 draws before the first
};

const RangeCase kRanges[] = {
    {"on the grid", 2, 4, 10, 20, true, 20},
    {"off the grid", 2.05, 2.35, 10, 3, false, 20},
    {"on the grid as printed with decimals", 0.3333333, 1, 3, 2, true, 1},
    {"a hair short of a whole frame", 0, 0.9999995, 1, 1, true, 0},
    {"short of a whole frame", 0, 0.999, 1, 0, true, 0},
    {"the end of the show", 161.3, 161.4, 60, 6, true, 9678},
    {"the whole show", 0, 161.4, 60, 9684, true, 0},
};

// A frame's number in whole milliseconds, as the frame loop truncates its position.
int64_t msOf(double position) { return static_cast<int64_t>(position * 1000.0); }

TEST(FrameRange, CountsAndPlacesTheFramesOfARange) {
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        const FrameRange range = FrameRange::between(c.from, c.to, c.fps);
        EXPECT_EQ(range.count(), c.frames);
        EXPECT_EQ(range.gridIndex().has_value(), c.onGrid);
        EXPECT_EQ(range.framesBefore(), c.framesBefore);
        // On the grid, a range's frames are those of a render from 0; off it, they keep their
        // distance from the start.
        const FrameRange whole = FrameRange::between(0, 161.4, c.fps);
        for (int64_t i = -range.framesBefore(); i < range.count(); ++i) {
            const double expected = c.onGrid ? whole.position(range.framesBefore() + i)
                                             : c.from + static_cast<double>(i) / c.fps;
            ASSERT_NEAR(range.position(i), expected, 1e-8) << "frame " << i;
            if (c.onGrid) {
                ASSERT_EQ(range.position(i), expected) << "frame " << i;
            }
        }
    }
}

// A time given with three decimals is drawn at its own millisecond, never the one before.
TEST(FrameRange, DecimalTimesLandOnTheirMillisecond) {
    for (int64_t ms = 0; ms <= 161400; ++ms) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                      static_cast<long long>(ms % 1000));
        const double seconds = std::strtod(text, nullptr);
        ASSERT_EQ(msOf(FrameRange::at(seconds, 60).position(0)), ms) << text;
        ASSERT_EQ(msOf(qf::cli::musicPositionOf(seconds)), ms) << text;
    }
}

// render writes as many frames as bench measures, for the same range, or both refuse it.
TEST_F(QuillfenCli, RenderAndBenchAgreeOnTheFramesOfARange) {
    const std::string show = (dir_ / "flat.yaml").string();
    std::ofstream(show) << "nodes:\n  - {class: RenderTarget, name: screen, mode: 0, "
                           "clearFlags: 1, clearColor: \"#204060ff\"}\n"
                           "timeline:\n  - - {node: screen, start: 0, end: 162}\n";
    const std::string common = show + " --size 16x16 -q --music " + QF_SAMPLE_MUSIC;
    for (const RangeCase& c : kRanges) {
        if (c.frames > 100) continue;  // a whole show takes too long here
        SCOPED_TRACE(c.name);
        char range[96];
        std::snprintf(range, sizeof range, " --fps %d --from %.17g --to %.17g", c.fps, c.from,
                      c.to);
        const fs::path folder = dir_ / "frames";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const Outcome render =
            run("render " + common + range + " --out " + (folder / "%d.png").string());
        const Outcome bench = run("bench --json " + common + range);
        if (c.frames == 0) {
            EXPECT_NE(render.err.find("nothing to render"), std::string::npos) << render.err;
            EXPECT_NE(bench.err.find("nothing to measure"), std::string::npos) << bench.err;
            continue;
        }
        ASSERT_EQ(render.exitCode, 0) << render.err;
        ASSERT_EQ(bench.exitCode, 0) << bench.err;
        const auto written = std::distance(fs::directory_iterator(folder), {});
        EXPECT_EQ(written, c.frames);
        EXPECT_EQ(nlohmann::json::parse(bench.out)["frames"], c.frames);
    }
}

}  // namespace
