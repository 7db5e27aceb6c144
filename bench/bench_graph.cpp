// Graph core costs: loading a large stream (beside a plain copy of its bytes), loading a chain of
// 9999 linked scalars (refused by depth, after the link phase), one setTime on a graph of
// animated parameters, and one invalidate wave through a long chain.

#include <benchmark/benchmark.h>

#include <cstring>

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "support/hostile_streams.h"
#include "support/schema_records.h"
#include "support/show_builder.h"

namespace {

using namespace qf;
using namespace qf::testing;

// The largest stream the loader takes: 9999 nodes of a typical mix (constants, curves, products,
// bitmaps with raw sizes, links and cross links).
const std::vector<uint8_t>& largeStream() {
    static const std::vector<uint8_t> bytes = [] {
        ShowBuilder show;
        int32_t lastScalar = 0;
        for (int32_t i = 0; i < 9999;) {
            const int kind = i % 5;
            if (kind == 0) {
                lastScalar = show.add(type_id::FloatOperator, StreamWriter().constFloat(i % 100));
                ++i;
            } else if (kind == 1) {
                show.add(type_id::FloatOperator,
                         StreamWriter().animatedScalar(
                             1, 1, {{0, 0, 0, 0, 0, 1, 1}, {1, 2}, {3, 1, 0.2, 0, 0, 3, 3}}));
                ++i;
            } else if (kind == 2) {
                const int32_t product = show.add(type_id::Multiply);
                show.add(type_id::FloatOperator, StreamWriter().linked(lastScalar), product);
                show.crossLink(product, lastScalar, 0);
                i += 2;
            } else if (kind == 3) {
                show.add(type_id::Rect,
                         schemaRecord(*findClass(type_id::Rect), RecordMode::Constant));
                ++i;
            } else {
                show.add(type_id::Canvas,
                         StreamWriter().int32(256).int32(256).constColor(1, 2, 3, 4));
                ++i;
            }
            if (i >= 9999) break;
        }
        return show.build();
    }();
    return bytes;
}

void BM_LoadLargeStream(benchmark::State& state) {
    const auto& bytes = largeStream();
    for (auto _ : state) {
        GraphLoader loader(bytes, {});
        loader.readStream();
        benchmark::DoNotOptimize(loader.graph().nodeCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadLargeStream)->Unit(benchmark::kMillisecond);

// Each link joins the head of everything linked so far: a check per link that searched
// downstream made this quadratic.
void BM_LoadLinkedChain(benchmark::State& state) {
    static const auto bytes = hostile::linkedChain(9999);
    for (auto _ : state) {
        try {
            GraphLoader loader(bytes, {});
            loader.readStream();
        } catch (const StreamError&) {
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadLinkedChain)->Unit(benchmark::kMillisecond);

void BM_CopyLargeStream(benchmark::State& state) {
    const auto& bytes = largeStream();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyLargeStream)->Unit(benchmark::kMicrosecond);

// 1,000 animated parameters; alternating times so every curve changes value each call.
void BM_SetTimeThousandAnimatedParameters(benchmark::State& state) {
    ShowBuilder show;
    for (int i = 0; i < 1000; ++i) {
        show.add(type_id::FloatOperator,
                 StreamWriter().animatedScalar(
                     1, 1, {{0, 0, 0, 0, 0, 1, 1}, {1, i % 7 + 1.0}, {2, 0.5}, {4, 3}}));
    }
    const auto bytes = show.build();
    GraphLoader loader(bytes, {});
    loader.load();
    DemoContext& context = loader.graph().context;
    float t = 0.0f;
    for (auto _ : state) {
        t = t == 0.25f ? 1.5f : 0.25f;
        context.setTime(t);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SetTimeThousandAnimatedParameters)->Unit(benchmark::kMicrosecond);

// A chain of 1,000 scalars, each the single input of the next: one invalidate at the source.
void BM_InvalidateThousandNodeChain(benchmark::State& state) {
    ShowBuilder show;
    int32_t parent = 0;
    for (int i = 0; i < 1000; ++i)
        parent = show.add(type_id::FloatOperator, StreamWriter().constFloat(1), parent);
    const auto bytes = show.build();
    GraphLoader loader(bytes, {});
    loader.load();
    Operator* source = loader.graph().item(1000);
    for (auto _ : state) source->invalidate();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InvalidateThousandNodeChain)->Unit(benchmark::kMicrosecond);

}  // namespace
