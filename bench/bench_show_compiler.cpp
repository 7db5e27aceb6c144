// Compiling and decompiling show sources: a 500-node show of every class and parameter mode.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "atomic_file.h"
#include "show_source.h"
#include "support/random_show.h"

namespace {

namespace fs = std::filesystem;

// The show's source, with the PNGs of its raw bitmaps written beside it.
const fs::path& fiveHundredNodeSource() {
    // The lambda runs on the first call alone, so the show is generated and written once per
    // process and later calls just return the path.
    static const fs::path path = [] {
        const fs::path dir = fs::temp_directory_path() / "qf_bench_show";
        fs::create_directories(dir);
        const auto show = qf::authoring::decompileStream(qf::testing::randomShow(7, 500), "bench");
        for (const auto& png : show.pngs) qf::files::writeFileAtomically(dir / png.name, png.bytes);
        const fs::path source = dir / "bench.yaml";
        // The cast views the text's own characters as bytes; the length comes from size(), so no
        // terminating zero reaches the file.
        qf::files::writeFileAtomically(
            source, {reinterpret_cast<const uint8_t*>(show.source.data()), show.source.size()});
        return source;
    }();
    return path;
}

void BM_CompileFiveHundredNodes(benchmark::State& state) {
    // Fetched before the loop so that the first call's file writing stays out of the timing.
    const fs::path& source = fiveHundredNodeSource();
    for (auto _ : state) benchmark::DoNotOptimize(qf::authoring::compileShowFile(source));
    // Counts the YAML text only; the PNGs beside it are not included.
    state.counters["sourceBytes"] = static_cast<double>(fs::file_size(source));
}
BENCHMARK(BM_CompileFiveHundredNodes)->Unit(benchmark::kMillisecond);

void BM_DecompileFiveHundredNodes(benchmark::State& state) {
    const auto stream = qf::testing::randomShow(7, 500);
    for (auto _ : state) benchmark::DoNotOptimize(qf::authoring::decompileStream(stream, "bench"));
}
BENCHMARK(BM_DecompileFiveHundredNodes)->Unit(benchmark::kMillisecond);

}  // namespace
