// Spline costs: a SplineNoise of order 4 over 64 control points evaluated a million times, and
// SplineCache lookups that hit filled entries.

#include <benchmark/benchmark.h>

#include "spline/spline_cache.h"
#include "spline/spline_noise.h"

namespace {

using namespace qf;

constexpr int kEvaluations = 1000000;

void makeNoise(SplineNoise& noise) {
    noise.order().setValue(4);
    noise.pointCount().setValue(64);
    noise.knotOffset().setValue(0);
    noise.direction().setComponents({1, 0, 0});
    noise.spacing().setValue(0.5f);
    noise.amplitude().setComponents({1, 1, 1});
    noise.seed().setValue(42);
}

// Reports the time per evaluation ("per_eval", in seconds).
void perEvaluation(benchmark::State& state) {
    state.counters["per_eval"] = benchmark::Counter(
        kEvaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Parameters sweep the range where the basis sums to 1 (3 to 64).
float parameter(int i) {
    return 3.0f + 61.0f * static_cast<float>(i) / kEvaluations;
}

void BM_SplineNoiseMillionEvaluations(benchmark::State& state) {
    SplineNoise noise;
    makeNoise(noise);
    for (auto _ : state) {
        Vec3 sum;
        for (int i = 0; i < kEvaluations; ++i) sum += noise.evaluate(parameter(i));
        benchmark::DoNotOptimize(sum);
    }
    perEvaluation(state);
}
BENCHMARK(BM_SplineNoiseMillionEvaluations)->Unit(benchmark::kMillisecond);

void BM_SplineCacheMillionHits(benchmark::State& state) {
    SplineNoise noise;
    makeNoise(noise);
    SplineCache cache;
    cache.connect(&noise);
    cache.start().setValue(3);
    cache.length().setValue(61);
    cache.segments().setValue(1024);
    for (int i = 0; i <= 1024; ++i) cache.evaluate(3.0f + 61.0f * static_cast<float>(i) / 1024);
    for (auto _ : state) {
        Vec3 sum;
        for (int i = 0; i < kEvaluations; ++i) sum += cache.evaluate(parameter(i));
        benchmark::DoNotOptimize(sum);
    }
    perEvaluation(state);
}
BENCHMARK(BM_SplineCacheMillionHits)->Unit(benchmark::kMillisecond);

// Filling: every iteration invalidates the noise, so the cache refills its 1,025 entries.
void BM_SplineCacheRefill(benchmark::State& state) {
    SplineNoise noise;
    makeNoise(noise);
    SplineCache cache;
    cache.connect(&noise);
    cache.start().setValue(3);
    cache.length().setValue(61);
    cache.segments().setValue(1024);
    for (auto _ : state) {
        noise.invalidate();
        Vec3 sum;
        for (int i = 0; i <= 1024; ++i) {
            sum += cache.evaluate(3.0f + 61.0f * static_cast<float>(i) / 1024);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SplineCacheRefill)->Unit(benchmark::kMicrosecond);

}  // namespace
