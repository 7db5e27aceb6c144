// Streams that drew for minutes a frame, took gigabytes of graphics memory or crashed the GL
// driver, run as a user runs them: each ends within seconds, with exit code 1 and an error that
// names the node and what it would pass; and the drawing commands fail on a frame the driver
// could not finish.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/cli_fixture.h"
#include "support/hostile_streams.h"

namespace {

using namespace qf::testing;

class QuillfenDrawingFaults : public QuillfenCli {
protected:
    // The command with its stream, the time it took, in seconds, beside its outcome.
    std::pair<Outcome, double> timed(const std::string& commandLine) {
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome = runCommand(commandLine);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return {outcome, seconds};
    }
    std::string music() const { return std::string(" --music ") + QF_SAMPLE_MUSIC; }
    std::string out() const { return " --out " + (dir_ / "x.png").string(); }
};

// Within seconds on two cores; the bound leaves room for a loaded machine and the sanitizers.
constexpr double kSeconds = 20.0;

TEST_F(QuillfenDrawingFaults, HostileStreamsEndWithANamedErrorWithinSeconds) {
    namespace h = hostile;
    struct Case {
        const char* what;
        std::string stream;
        std::string budget;   // --memory-budget, or empty
        std::string message;  // empty: it draws within its budgets
    } cases[] = {
        // Graphics memory the stream fixes is refused at load.
        {"500 edge filters on 4096 x 4096",
         write("edges.qfs", h::effectChain("fxDetectEdgesSobel", 500, 4096)), "",
         "byte 588: item 34 (fxDetectEdgesSobel) needs 64 MiB for its result, which brings the "
         "show's results to at least 2.06 GiB, past the memory budget of 2 GiB"},
        {"2500 blurs on 4096 x 4096", write("blurs.qfs", h::effectChain("fxPS2Blur", 2500, 4096)),
         "", "item 18 (fxPS2Blur) needs 128 MiB for its result"},
        {"2500 radial blurs on 4096 x 4096",
         write("radial.qfs", h::effectChain("RenderRadialBlur", 2500, 4096)), "",
         "item 34 (RenderRadialBlur) needs 64 MiB for its result"},
        {"eight 8192 x 8192 targets", write("targets.qfs", h::multisampledTargets(8, 8192)), "",
         "item 25 (RenderTarget) needs 512 MiB for its result"},
        // Drawing past the budget stops at the node, in the precalculation or the frame.
        {"64 blurs on 4096 x 4096", write("blurs64.qfs", h::effectChain("fxPS2Blur", 64, 4096)),
         "12G", "item 65 (fxPS2Blur) passes the precalculation's drawing budget of 1.07e+09 units"},
        {"a quad 2^32 times", write("quads.qfs", h::quadOverdraw()), "",
         "item 6 (MeshToScene) passes one frame's drawing budget"},
        {"65,536 dust fields", write("dust.qfs", h::dustMultiplied()), "",
         "item 5 (SceneDustParticles) passes one frame's drawing budget"},
        {"65,536 meshes of 2^20 vertices", write("meshes.qfs", h::meshMultiplied()), "",
         "item 5 (MeshToScene) passes one frame's drawing budget"},
        // Every effect reading one target: each time it is drawn, its readers are dirtied along
        // millions of paths.
        {"2500 depths of field on 64 x 64",
         write("focus.qfs", h::effectChain("DepthOfField", 2500, 64)), "",
         "item 2503 (RenderTarget) passes the precalculation's work budget"},
        // Small enough to draw: a few seconds a frame.
        {"2500 blurs on 64 x 64", write("small.qfs", h::effectChain("fxPS2Blur", 2500, 64)), "",
         ""},
        // A value GL refuses is not passed: drawn as before, with no GL error.
        {"a filter of 0", write("filter.qfs", h::filterZero()), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string budget = c.budget.empty() ? "" : " --memory-budget " + c.budget;
        const auto [r, seconds] = timed(std::string(QF_QUILLFEN) + budget + " render " + c.stream +
                                        " --frame 1 -q" + out() + music());
        if (c.message.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
        EXPECT_LT(seconds, kSeconds);
        std::printf("%-34s %6.2f s  %s", c.what, seconds, r.err.c_str());
    }
}

// Every command that draws a show stops on a frame the driver could not finish and on one past
// the drawing budget, naming the node.
TEST_F(QuillfenDrawingFaults, EveryDrawingCommandStopsAtTheNode) {
    const std::string quads = write("quads.qfs", hostile::quadOverdraw());
    const std::string large = write("large.qfs", hostile::largeTarget(8192));
    const std::string commands[] = {
        "render STREAM --frame 1 -q" + out() + music(),
        "render STREAM --sheet 2x1 --to 2 -q" + out() + music(),
        "eval STREAM --item 1 --time 1",
        "bench STREAM --to 1 -q" + music(),
    };
    struct Case {
        const char* what;
        std::string stream;
        std::string before;  // the shell's part of the command line
        std::string message;
    } cases[] = {
        {"a frame past the drawing budget", quads, "",
         "item 6 (MeshToScene) passes one frame's drawing budget"},
        // 2.5 GiB in the budget, not in the address space: the driver leaves the buffers empty.
        // llvmpipe's threads take address space too (and it crashes making a context without
        // it): as many as on the two cores the timings are for.
        {"a target the driver cannot make", large, "ulimit -v 1500000 && LP_NUM_THREADS=2 ",
         "item 2 (RenderTarget): the GL driver could not make a 8192 x 8192 target of 2.5 GiB "
         "(its frame-buffer is incomplete)"},
    };
    for (const Case& c : cases) {
        if (!c.before.empty() && kSanitized) continue;  // they reserve more address space
        for (std::string command : commands) {
            command.replace(command.find("STREAM"), 6, c.stream);
            SCOPED_TRACE(std::string(c.what) + ": " + command);
            const auto [r, seconds] =
                timed(c.before + QF_QUILLFEN + " --memory-budget 4G " + command);
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_LT(seconds, kSeconds);
        }
    }
}

}  // namespace
