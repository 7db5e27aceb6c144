// Playback cost of a show of render-target clips (22 tracks, as a full show has): frames per
// second drawn headless and read back as `quillfen render` does, at 640 x 480 and 1280 x 720,
// and the CPU time per frame spent outside GL (the same frames with every GL entry point
// replaced by a no-op).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/null_gl.h"
#include "playback/frame_loop.h"
#include "render/current_render_target.h"
#include "render/render_texture.h"
#include "scene/drawing_families.h"
#include "show_source.h"

namespace {

using namespace qf;

constexpr int kTracks = 22;
constexpr int kClipsPerTrack = 8;
constexpr double kClipSeconds = 20.0;

// Each track: animated targets, alternating between the window and an off-screen texture,
// cleared to colours that follow curves, with clips that retime them.
std::string clipShow() {
    std::string nodes = "nodes:\n", timeline = "timeline:\n";
    for (int track = 0; track < kTracks; ++track) {
        timeline += "  -\n";
        for (int clip = 0; clip < kClipsPerTrack; ++clip) {
            const std::string name = "t" + std::to_string(track) + "c" + std::to_string(clip);
            const int mode = (track + clip) % 2;
            nodes += "  - class: RenderTarget\n    name: " + name +
                     "\n    mode: " + std::to_string(mode) +
                     "\n    width: 256\n    height: 256\n    clearFlags: 3\n"
                     "    clearColor: [{keys: [[0, 0], [5, 255]], after: cycle}, "
                     "{keys: [[0, 255], [3, 0]], after: oscillate}, 90, 255]\n";
            const double start = clip * kClipSeconds;
            timeline += "    - {node: " + name + ", start: " + std::to_string(start) +
                        ", end: " + std::to_string(start + kClipSeconds) +
                        ", offset: 1, scale: 0.5}\n";
        }
    }
    return nodes + timeline;
}

struct LoadedShow {
    std::vector<uint8_t> stream;
    std::unique_ptr<Graph> graph;
};

LoadedShow load() {
    registerDrawingFamilies();
    DemoContext::instance().reset();
    CurrentRenderTarget::instance().forget();
    RenderTexturePool::instance().reset();
    LoadedShow show;
    show.stream = authoring::compileShow(clipShow(), "bench.yaml");
    GraphLoader loader(show.stream, DisplaySettings{});
    loader.load();
    show.graph = loader.release();
    return show;
}

void BM_RenderFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    auto window = createHeadlessWindow(width, height);
    DemoContext::instance().setScreenSize(width, height);
    LoadedShow show = load();
    DemoContext::instance().setScreenSize(width, height);
    prepareFrameState();
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
    int64_t frame = 0;
    for (auto _ : state) {
        drawShowFrame(*show.graph, demoTimeOfMs(truncateToMs(static_cast<double>(frame++) / 60.0)));
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    CurrentRenderTarget::instance().forget();
    RenderTexturePool::instance().reset();
}
BENCHMARK(BM_RenderFrames)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FrameCpuOutsideGl(benchmark::State& state) {
    auto window = createHeadlessWindow(64, 64);  // loading needs no GL, but keep it honest
    LoadedShow show = load();
    {
        const NullGl nullGl;  // the real table returns at the end of the block
        int64_t frame = 0;
        for (auto _ : state)
            drawShowFrame(*show.graph,
                          demoTimeOfMs(truncateToMs(static_cast<double>(frame++) / 60.0)));
    }
    CurrentRenderTarget::instance().forget();
    RenderTexturePool::instance().reset();
}
BENCHMARK(BM_FrameCpuOutsideGl)->Unit(benchmark::kMicrosecond);

}  // namespace
