// Mesh costs: each generator and modifier at about 65,536 quads (a torus of 256 x 256
// segments), in time per vertex, and the smoothing's growth from 4k to 1M vertices, which
// must stay close to n log n.

#include <benchmark/benchmark.h>

#include "mesh/cube.h"
#include "mesh/mesh_calc_tbn_space.h"
#include "mesh/mesh_explode.h"
#include "mesh/mesh_smooth_normals.h"
#include "mesh/mesh_transform.h"
#include "mesh/plane.h"
#include "mesh/torus.h"

namespace {

using namespace qf;

void makeTorus(Torus& torus, int32_t segments) {
    torus.segments().setComponents({segments, segments});
    torus.radii().setComponents({3, 1});
    torus.sweep().setComponents({360, 360});
    torus.startAngle().setComponents({0, 0});
    torus.process();
}

// Reports the time per vertex ("per_vertex", in seconds: 5n is 5 ns).
void perVertex(benchmark::State& state, int32_t vertices) {
    state.counters["vertices"] = vertices;
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One rebuild of op per iteration; the first build (which also grows the arrays) is setup.
void rebuild(benchmark::State& state, MeshOperator& op) {
    op.process();
    for (auto _ : state) {
        op.invalidate();
        op.process();
        benchmark::DoNotOptimize(op.getMesh().vertices.data());
    }
    perVertex(state, op.getMesh().vertexCount());
}

// [SECTION] generators

void BM_Torus(benchmark::State& state) {
    Torus torus;
    makeTorus(torus, 256);
    rebuild(state, torus);
}
BENCHMARK(BM_Torus)->Unit(benchmark::kMillisecond);

void BM_Plane(benchmark::State& state) {
    Plane plane;
    plane.segments().setComponents({257, 257});  // 65,536 quads
    plane.size().setComponents({4, 4});
    rebuild(state, plane);
}
BENCHMARK(BM_Plane)->Unit(benchmark::kMillisecond);

void BM_Cube(benchmark::State& state) {
    Cube cube;
    cube.segments().setComponents({105, 105, 105});  // 6 x 104 x 104 = 64,896 quads
    cube.size().setComponents({2, 2, 2});
    rebuild(state, cube);
}
BENCHMARK(BM_Cube)->Unit(benchmark::kMillisecond);

// [SECTION] modifiers on a 256 x 256 torus

Torus& sharedTorus() {
    static Torus torus;
    static const bool built = (makeTorus(torus, 256), true);
    (void)built;
    return torus;
}

void BM_MeshTransform(benchmark::State& state) {
    MeshTransform op;
    op.connect(&sharedTorus());
    op.translation().setComponents({1, 2, 3});
    op.rotation().setComponents({0.3f, 0.2f, 0.1f});
    op.scale().setComponents({1, 2, 1});
    op.pivot().setComponents({0.5f, 0, 0});
    rebuild(state, op);  // the same vertex count each time: the reuse path
}
BENCHMARK(BM_MeshTransform)->Unit(benchmark::kMillisecond);

void BM_MeshExplode(benchmark::State& state) {
    MeshExplode op;
    op.connect(&sharedTorus());
    op.seed().setValue(5);
    op.amount().setValue(0.2f);
    op.baseDistance().setValue(0.1f);
    rebuild(state, op);
}
BENCHMARK(BM_MeshExplode)->Unit(benchmark::kMillisecond);

void BM_MeshSmoothNormals(benchmark::State& state) {
    MeshSmoothNormals op;
    op.connect(&sharedTorus());
    op.creaseAngle().setValue(60);
    rebuild(state, op);
}
BENCHMARK(BM_MeshSmoothNormals)->Unit(benchmark::kMillisecond);

void BM_MeshCalcTBNSpace(benchmark::State& state) {
    MeshCalcTBNSpace op;
    op.connect(&sharedTorus());
    rebuild(state, op);
}
BENCHMARK(BM_MeshCalcTBNSpace)->Unit(benchmark::kMillisecond);

// [SECTION] smoothing scaling: tori of 32 x 32 (4,096 vertices) to 512 x 512 (1,048,576)

void BM_MeshSmoothNormalsScaling(benchmark::State& state) {
    const auto segments = static_cast<int32_t>(state.range(0));
    Torus torus;
    makeTorus(torus, segments);
    MeshSmoothNormals op;
    op.connect(&torus);
    op.creaseAngle().setValue(60);
    rebuild(state, op);
    state.SetComplexityN(op.getMesh().vertexCount());
}
BENCHMARK(BM_MeshSmoothNormalsScaling)
    ->RangeMultiplier(2)
    ->Range(32, 512)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
