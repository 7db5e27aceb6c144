// Blur next to OpenCV: box, triangle and Gaussian at radius 2, 8 and 32, both directions, no
// wrap, on one 8-bit RGBA image of 512 x 512 or 1024 x 1024. Each iteration times our Blur and
// OpenCV's separable filter with the same kernel on the same pixels, so both see the same load;
// the counters give both times in ms and the ratio ours / OpenCV (below 1: ours is faster).
// Run with --benchmark_repetitions=5 and read the medians.
//
// OpenCV runs with as many threads as our bitmap operators use (bitmapThreadCount(), the core
// count up to 8). The box is cv::blur, the triangle and Gaussian are cv::sepFilter2D with our
// weights divided by their sum, on CV_8UC4 with BORDER_CONSTANT. What differs: past an edge
// OpenCV adds zeros and keeps the full kernel's normalisation, where we leave the missing pixels
// out and renormalise by the weights of the pixels that exist; OpenCV rounds to nearest where we
// truncate and applies the strength gain of 1 implicitly. Interior pixels see the same sums.

#include <benchmark/benchmark.h>

#include <chrono>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bitmap/blur.h"
#include "bitmap/row_parallel.h"
#include "bitmap_bench_support.h"
#include "core/int_operator.h"

namespace {

using namespace qf;
using Clock = std::chrono::steady_clock;

using bench::setInt;
using bench::Source;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Arguments: side, kernel (0 box, 1 triangle, 2 Gaussian), radius.
void BM_BlurVsOpenCV(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const auto kernel = static_cast<int32_t>(state.range(1));
    const auto radius = static_cast<int32_t>(state.range(2));
    cv::setNumThreads(bitmapThreadCount());

    Source source(side);
    Blur ours;
    ours.connect(&source);
    setInt(ours, 0, kernel);
    setInt(ours, 1, 2);  // both directions
    setInt(ours, 2, 0);  // no wrap
    setInt(ours, 3, radius);
    setInt(ours, 4, 16);  // unity gain

    const cv::Mat image(side, side, CV_8UC4, const_cast<Color*>(source.readPixelBuffer().data()));
    cv::Mat theirs(side, side, CV_8UC4);
    const std::vector<float> weights = blurKernel(kernel, radius);
    cv::Mat taps(1, static_cast<int>(weights.size()), CV_32F);
    float sum = 0.0f;
    for (float w : weights) sum += w;
    for (size_t k = 0; k < weights.size(); ++k) taps.at<float>(int(k)) = weights[k] / sum;
    auto runOpenCV = [&] {
        if (kernel == 0) {
            cv::blur(image, theirs, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1),
                     cv::BORDER_CONSTANT);
        } else {
            cv::sepFilter2D(image, theirs, -1, taps, taps, cv::Point(-1, -1), 0,
                            cv::BORDER_CONSTANT);
        }
    };

    double oursSeconds = 0.0, theirSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.invalidate();
        ours.process();
        benchmark::DoNotOptimize(ours.readPixelBuffer().data());
        oursSeconds += secondsSince(t0);
        t0 = Clock::now();
        runOpenCV();
        benchmark::DoNotOptimize(theirs.data);
        theirSeconds += secondsSince(t0);
        state.SetIterationTime(secondsSince(t0));
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1e3 / n;
    state.counters["opencv_ms"] = theirSeconds * 1e3 / n;
    state.counters["ratio"] = oursSeconds / theirSeconds;
    state.counters["threads"] = bitmapThreadCount();
}
BENCHMARK(BM_BlurVsOpenCV)
    ->ArgsProduct({{512, 1024}, {0, 1, 2}, {2, 8, 32}})
    ->ArgNames({"side", "kernel", "radius"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
