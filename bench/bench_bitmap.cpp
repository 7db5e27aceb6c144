// Bitmap precalculation costs: every generator and filter at 512 x 512 and 1024 x 1024, on all
// cores and on one (the "threads" argument), in ns per pixel. Blur is timed with each kernel at
// radius 2, 8 and 32. Run with --benchmark_repetitions=N to get medians.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "bitmap/adjust_level_2d.h"
#include "bitmap/blur.h"
#include "bitmap/canvas_size.h"
#include "bitmap/displace.h"
#include "bitmap/gradient.h"
#include "bitmap/merge.h"
#include "bitmap/normal_map.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/radial.h"
#include "bitmap/rect.h"
#include "bitmap/row_parallel.h"
#include "bitmap/text.h"
#include "bitmap/transform_2d.h"
#include "bitmap_bench_support.h"
#include "core/demo_context.h"
#include "core/int_operator.h"
#include "core/stream_reader.h"
#include "core/vector_parameters.h"
#include "support/stream_writer.h"

namespace {

using namespace qf;

using bench::setColor;
using bench::setFloat;
using bench::setInt;
using bench::setVec2i;
using bench::Source;

// Times op's computation over sources of state.range(0) pixels square, with state.range(1)
// threads (0: all cores).
void timeBitmap(benchmark::State& state, BitmapOperator& op, int sources) {
    const auto side = static_cast<int32_t>(state.range(0));
    // The setting applies to the bitmap operators in general, so it is made before the first
    // process call and undone after the loop.
    setBitmapThreadCount(static_cast<int32_t>(state.range(1)));
    // The generators and one-input filters pass sources = 1, Displace and Merge pass 2. Both
    // sources are built either way, outside the timed loop.
    Source a(side), b(side);
    if (sources > 0) op.connect(&a);
    if (sources > 1) op.connect(&b);
    for (auto _ : state) {
        // Without invalidate, process could keep the previous result and the loop would time next
        // to nothing.
        op.invalidate();
        op.process();
        benchmark::DoNotOptimize(op.readPixelBuffer().data());
    }
    // Later benchmarks in the same process start from all cores again, whatever this run used.
    setBitmapThreadCount(0);
    // The counter divides elapsed time by iterations times the value given below. Side 512 has
    // 262,144 pixels, scaled to 0.000262144; at 1 ms per iteration the result is 0.001 /
    // 0.000262144, about 3.8 ns per pixel.
    const double pixels = double(side) * side;
    // Seconds per pixel, shown in ns.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Gives a benchmark four runs: 512 and 1024 square, each on all cores and on one. timeBitmap reads
// the pair by position, so side must come first.
void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t side : {512, 1024})
        for (int64_t threads : {0, 1}) b->Args({side, threads});
    // Wall time is used because the default CPU time counts the main thread alone and would leave
    // out rows computed by worker threads.
    b->ArgNames({"side", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Gradient(benchmark::State& state) {
    Gradient op;
    setInt(op, 0, 2);
    setVec2i(op, 1, 20, 30);
    setVec2i(op, 2, 230, 200);
    setColor(op, 3, {0, 0, 0, 255});
    setColor(op, 4, {100, 128, 160, 128});
    setColor(op, 5, {255, 200, 100, 255});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_Gradient)->Apply(sizes);

void BM_Radial(benchmark::State& state) {
    Radial op;
    setInt(op, 0, 3);
    setVec2i(op, 1, 128, 128);
    setInt(op, 2, 100);
    setColor(op, 3, {255, 255, 255, 255});
    setColor(op, 4, {128, 90, 128, 128});
    setColor(op, 5, {0, 0, 0, 0});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_Radial)->Apply(sizes);

void BM_Rect(benchmark::State& state) {
    Rect op;
    setVec2i(op, 0, 30, 30);
    setVec2i(op, 1, 150, 120);
    setColor(op, 2, {200, 100, 50, 180});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_Rect)->Apply(sizes);

void BM_PerlinNoise(benchmark::State& state) {
    PerlinNoise op;
    setInt(op, 0, 150);
    setInt(op, 2, 6);
    setInt(op, 3, 7);
    // 0 turns tiling off. BM_PerlinNoiseTileable passes 1 here and keeps the same values at
    // indices 0 and 2.
    setInt(op, 4, 0);
    setColor(op, 5, {0, 0, 0, 255});
    setColor(op, 6, {255, 255, 255, 255});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_PerlinNoise)->Apply(sizes);

void BM_PerlinNoiseTileable(benchmark::State& state) {
    PerlinNoise op;
    setInt(op, 0, 150);
    setInt(op, 2, 6);
    setInt(op, 4, 1);
    setColor(op, 6, {255, 255, 255, 255});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_PerlinNoiseTileable)->Apply(sizes);

void BM_Text(benchmark::State& state) {
    Text op;
    // Text takes strings, which the setters used in this benchmark do not cover, so it is loaded
    // from a stream record. The values carry no names and must follow the order in which
    // Text::load reads them.
    const auto record = testing::StreamWriter()
                            .constVec2i(10, 60)
                            .constColor(255, 255, 255, 255)
                            .constInt(40)
                            .string("Arial")
                            .constInt(0)
                            .constInt(2)
                            .constVec2i(0, 100)
                            .string("Quillfen");
    // The arena is built on the context and the load on the arena, so this order of declaration
    // makes each outlive its user.
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(record.bytes, arena);
    op.load(in);
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_Text)->Apply(sizes);

void BM_AdjustLevel2D(benchmark::State& state) {
    AdjustLevel2D op;
    setColor(op, 0, {10, 20, 30, 0});
    setColor(op, 1, {240, 230, 220, 255});
    setColor(op, 2, {100, 128, 170, 128});
    setColor(op, 4, {255, 255, 255, 255});
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_AdjustLevel2D)->Apply(sizes);

// Blur: kernel (0 box, 1 triangle, 2 Gaussian) x radius, both directions, no wrap.
void BM_Blur(benchmark::State& state) {
    Blur op;
    // Ranges 0 and 1 belong to timeBitmap, so kernel and radius come from 2 and 3.
    setInt(op, 0, static_cast<int32_t>(state.range(2)));
    setInt(op, 1, 2);
    setInt(op, 2, 0);
    setInt(op, 3, static_cast<int32_t>(state.range(3)));
    setInt(op, 4, 16);
    timeBitmap(state, op, 1);
}
// Two sizes, two thread settings, three kernels and three radii make 36 runs. BM_Blur reads four
// arguments, so sizes, which passes two, does not fit.
BENCHMARK(BM_Blur)
    ->ArgsProduct({{512, 1024}, {0, 1}, {0, 1, 2}, {2, 8, 32}})
    ->ArgNames({"side", "threads", "kernel", "radius"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CanvasSizeTiled(benchmark::State& state) {
    CanvasSize op;
    const auto side = static_cast<int32_t>(state.range(0));
    // The canvas is as large as the source, so the pixel count timeBitmap divides by holds for the
    // output too.
    const auto record = testing::StreamWriter()
                            .int32(side)
                            .int32(side)
                            .constInt(1)
                            .constInt(1)
                            .constInt(1)
                            .constColor(0, 0, 0, 255);
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(record.bytes, arena);
    op.load(in);
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_CanvasSizeTiled)->Apply(sizes);

void BM_Displace(benchmark::State& state) {
    Displace op;
    setVec2i(op, 0, 40, 60);
    setInt(op, 1, 1);
    setInt(op, 2, 1);
    timeBitmap(state, op, 2);
}
BENCHMARK(BM_Displace)->Apply(sizes);

void BM_NormalMap(benchmark::State& state) {
    NormalMap op;
    setFloat(op, 0, 2.0f);
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_NormalMap)->Apply(sizes);

void BM_Transform2D(benchmark::State& state) {
    Transform2D op;
    setVec2i(op, 0, 10, 20);
    setInt(op, 1, 30);
    setVec2i(op, 2, 220, 240);
    setVec2i(op, 3, 128, 128);
    timeBitmap(state, op, 1);
}
BENCHMARK(BM_Transform2D)->Apply(sizes);

void BM_Merge(benchmark::State& state) {
    Merge op;
    setInt(op, 0, 3);
    setInt(op, 1, 0);
    setInt(op, 2, 1);
    timeBitmap(state, op, 2);
}
BENCHMARK(BM_Merge)->Apply(sizes);

}  // namespace
