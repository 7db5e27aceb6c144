// Editing the embedded show's source in place: one set as quillfen set checks it (parsing with
// positions, the splice, parsing again to compare, compiling), beside its parts.

#include <benchmark/benchmark.h>

#include "atomic_file.h"
#include "show_source.h"
#include "source_editor.h"

namespace {

using namespace qf::authoring;

const std::string& showcase() {
    static const std::string text = [] {
        const auto bytes = qf::files::readFile(QF_SHOWCASE_SOURCE, qf::files::kMaxSourceBytes);
        return std::string(bytes.begin(), bytes.end());
    }();
    return text;
}

void BM_ParseShowcaseWithPositions(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SourceTree(showcase(), QF_SHOWCASE_SOURCE));
}
BENCHMARK(BM_ParseShowcaseWithPositions)->Unit(benchmark::kMillisecond);

void BM_CompileShowcase(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(compileShow(showcase(), QF_SHOWCASE_SOURCE));
}
BENCHMARK(BM_CompileShowcase)->Unit(benchmark::kMillisecond);

void BM_SetOneFieldOfTheShowcase(benchmark::State& state) {
    const SourceEditor editor(showcase(), QF_SHOWCASE_SOURCE);
    for (auto _ : state) benchmark::DoNotOptimize(editor.set({{"kick.max", "0.9"}}));
}
BENCHMARK(BM_SetOneFieldOfTheShowcase)->Unit(benchmark::kMillisecond);

}  // namespace
