// Cost of drawing 3-D scenes through a post chain: a normal-mapped torus among dust particles
// and a mesh bent along a spline, drawn off screen, then blurred, given a radial glow and a
// depth of field. Frames per second at 1280 x 720 drawn headless and read back as
// `quillfen render` does, and the CPU time per frame spent outside GL (the same frames with
// every GL entry point replaced by a no-op).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/demo_context.h"
#include "platform/gl_api.h"
#include "platform/null_gl.h"
#include "playback/frame_loop.h"
#include "show_bench_support.h"
#include "show_source.h"

namespace {

using namespace qf;
using qf::bench::LoadedShow;
using qf::bench::openShow;

// One show holds the graph for every stage. Nodes nested under children feed the node above them,
// and crossLinks joins named nodes that lie in different trees, so a renamed node must be changed
// there as well. The scene reaches the chain through pass, which takes target at position 0 and
// scene at position 1. From there blur reads pass, while dof and small read target, so the radial
// glow works from the resized scene and not from the blurred picture. The timeline stays last and
// holds a single clip, because load() swaps that clip by searching the text from its end.
constexpr const char* kSceneShow = R"(
nodes:
  - class: BitmapToRender
    name: colour
    magFilter: 9729
    minFilter: 0
    children:
      - class: PerlinNoise
        persistence: 150
        octaves: 6
        seed: 7
        tileable: 1
        colorLow: "#1a2a5cff"
        colorHigh: "#f2c48aff"
        children: [{class: Canvas, width: 256, height: 256}]
  - class: BitmapToRender
    name: bumps
    magFilter: 9729
    minFilter: 0
    children:
      - class: NormalMap
        strength: 3
        children:
          - class: PerlinNoise
            persistence: 120
            octaves: 5
            seed: 42
            tileable: 1
            colorLow: "#000000ff"
            colorHigh: "#ffffffff"
            children: [{class: Canvas, width: 256, height: 256}]
  - class: BitmapToRender
    name: dot
    magFilter: 9729
    minFilter: 0
    children:
      - class: Radial
        center: [128, 128]
        radius: 30
        colorInner: "#ffffffff"
        curve: "#80808080"
        colorOuter: "#ffffff00"
        children: [{class: Canvas, width: 64, height: 64, fill: "#ffffff00"}]
  - {class: SplineNoise, name: path, order: 3, direction: [1, 0, 0], spacing: 1, amplitude: [0.6, 1.6, 1.4], seed: 5, pointCount: 16}

  - class: SceneToRender
    name: scene
    children:
      - class: Camera
        eye: [{keys: [[0, -6], {time: 10, value: 6, type: smooth}], after: oscillate}, 2, 7]
        fieldOfView: 30
        zoom: [1, 1]
        aspect: 1.778
        clearFlags: 3
        clearColor: "#070a18ff"
        nearPlane: 0.5
        farPlane: 40
        children:
          - class: SceneAdd
            children:
              - class: SceneTransform
                translation: [3, 4, 5]
                scale: [1, 1, 1]
                children:
                  - {class: PointLight, ambient: "#202028ff", diffuse: "#fff0e0ff", specular: "#ffffffff", intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}
              - class: Material
                ambient: "#303040ff"
                diffuse: "#ffffffff"
                specular: "#ffe0c0ff"
                shininess: 40
                blendSrcRgb: 0
                blendSrcAlpha: 0
                blendDstRgb: 0
                blendDstAlpha: 0
                children:
                  - class: SceneNormalMapper
                    name: mapper
                    parallaxScale: 0.03
                    children:
                      - class: SceneTransform
                        rotation: [{keys: [[0, 0], [16, 6.2832]], after: cycleWithOffset}, 0.4, 0]
                        scale: [1, 1, 1]
                        children:
                          - class: MeshToScene
                            children:
                              - class: MeshCalcTBNSpace
                                children:
                                  - class: MeshSmoothNormals
                                    creaseAngle: 90
                                    children:
                                      - {class: Torus, segments: [64, 32], radii: [1.3, 0.55], sweep: [360, 360]}
              - class: Material
                ambient: "#202020ff"
                diffuse: "#ffffffff"
                emission: "#806048ff"
                blendSrcRgb: 0
                blendSrcAlpha: 0
                blendDstRgb: 0
                blendDstAlpha: 0
                children:
                  - class: SetTexture
                    name: tubeTexture
                    wrapS: 10497
                    wrapT: 10497
                    children:
                      - class: SceneTransform
                        translation: [-7.5, -1, 0]
                        scale: [1, 1, 1]
                        children:
                          - class: SceneWireDeform
                            name: deform
                            mapAxis: [0, 1, 0]
                            upAxis: [0, 0, 1]
                            uStart: {keys: [[0, 5], [10, 9]], after: oscillate}
                            uLength: 7
                            resolution: 128
                            splineValueRange: [2, 16]
                            tangentDelta: 0.02
                            scale: 0.12
                            deltaRotation: 40
                            children:
                              - class: MeshToScene
                                children:
                                  - {class: Cube, segments: [3, 160, 3], size: [1, 1, 1]}
              - class: ZBuffer
                depthMode: 1
                depthFunc: 515
                children:
                  - class: Material
                    blend: 1
                    blendSrcRgb: 770
                    blendSrcAlpha: 1
                    blendDstRgb: 1
                    blendDstAlpha: 1
                    diffuse: "#00000000"
                    children:
                      - class: SceneDustParticles
                        name: dust
                        particleCount: 1400
                        seed: 11
                        gridSize: 14
                        sizeRange: [0.03, 0.1]
                        focusDistance: 4
                        focusRange: 8
                        textureCells: [1, 1]
                        waveFrequency: [0.7, 0.9, 0.5]
                        waveAmplitude: [0.3, 0.4, 0.3]
                        waveCenterDist: {keys: [[0, 0], [2, 9]], after: cycle}
                        waveThickness: 1.5
                        waveIntensity: 0.5

  - {class: RenderTarget, name: target, mode: 1, width: 1280, height: 720, clearFlags: 3}
  - {class: RenderMerge, name: pass}

  - class: RenderMerge
    name: shot
    children:
      - {class: RenderTarget, mode: 0, clearFlags: 3}
      - class: Layer2D
        scale: [1, 1]
        color: "#ffffffff"
        srcRgbFactor: 1
        srcAlphaFactor: 1
        fitWidth: 1
        dstRgbFactor: 0
        dstAlphaFactor: 0
        children:
          - class: DepthOfField
            name: dof
            focusDistance: 7
            focusRange: 6
            clipPlanes: [0.5, 40]
            children:
              - {class: fxPS2Blur, name: blur, glowFactor: 1, texelCount: 160}
      - class: Layer2D
        scale: [1, 1]
        color: "#ffffff60"
        srcRgbFactor: 770
        dstRgbFactor: 1
        dstAlphaFactor: 1
        fitWidth: 1
        srcAlphaFactor: 0
        children:
          - class: RenderRadialBlur
            glowFactor: 1.1
            texelCount: 40
            center: [0.5, 0.5]
            scale: 1.2
            children:
              - {class: fxResize, name: small, width: 320, height: 180}

  # The same chain cut short, to time each stage alone.
  - class: RenderMerge
    name: blurShot
    children:
      - {class: RenderTarget, mode: 0, clearFlags: 3}
      - {class: Layer2D, name: blurLayer, scale: [1, 1], color: "#ffffffff", srcRgbFactor: 1, srcAlphaFactor: 1, fitWidth: 1, dstRgbFactor: 0, dstAlphaFactor: 0}
  - class: RenderMerge
    name: dofShot
    children:
      - {class: RenderTarget, mode: 0, clearFlags: 3}
      - {class: Layer2D, name: dofLayer, scale: [1, 1], color: "#ffffffff", srcRgbFactor: 1, srcAlphaFactor: 1, fitWidth: 1, dstRgbFactor: 0, dstAlphaFactor: 0}

crossLinks:
  - {consumer: blurLayer, producer: blur, position: 0}
  - {consumer: dofLayer, producer: dof, position: 0}
  - {consumer: mapper, producer: colour, position: 1}
  - {consumer: mapper, producer: bumps, position: 2}
  - {consumer: tubeTexture, producer: colour, position: 1}
  - {consumer: deform, producer: path, position: 1}
  - {consumer: dust, producer: dot, position: 0}
  - {consumer: pass, producer: target, position: 0}
  - {consumer: pass, producer: scene, position: 1}
  - {consumer: blur, producer: pass, position: 0}
  - {consumer: dof, producer: target, position: 0}
  - {consumer: small, producer: target, position: 0}

timeline:
  - - {node: shot, start: 0, end: 1000}
)";

// The clips that time the stages: the scene into its target; then blurred; then with the
// depth of field; then the whole chain (the reference stream).
constexpr const char* kStages[] = {"pass", "blurShot", "dofShot", "shot"};

// Opens the show with its one timeline clip pointed at the node named clip. That name must be a
// node of kSceneShow: "dofShot" turns the last entry into {node: dofShot, start: 0, end: 1000},
// and the default puts back the text that was there.
LoadedShow load(int width, int height, const char* clip = "shot") {
    // A fresh copy for each call, so an edit for one stage does not carry over to the next.
    std::string source = kSceneShow;
    // 10 is the length of "node: shot" and must change with that text. If the show no longer
    // contains it, rfind returns npos and replace throws std::out_of_range, so the wrong clip is
    // not timed unnoticed.
    source.replace(source.rfind("node: shot"), 10, std::string("node: ") + clip);
    return openShow(source, "bench_scene.yaml", width, height);
}

// Spaces frames at 60 a second whatever the speed of drawing, so a slow machine draws the same
// moments of the show as a fast one. Dividing by 60.0 keeps the fraction: frame 90 gives 1.5,
// where an integer division would hold the picture still for 60 frames at a time.
float frameTime(int64_t frame) {
    return demoTimeOfMs(truncateToMs(static_cast<double>(frame) / 60.0));
}

// Times drawing plus read-back. The show is loaded and frame 0 drawn before the loop starts, so
// neither counts towards the result.
void BM_SceneFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    LoadedShow show = load(width, height);
    prepareFrameState();
    // Four bytes a pixel: 1280 x 720 x 4 = 3,686,400. Width times height is computed as int before
    // the widening, so sizes added to Args must keep that product below 2^31.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
    // The first frame computes the bitmaps and builds the programs; it is not playback.
    drawShowFrame(show.graph(), frameTime(0));
    // Frame 0 was drawn above, so timing goes on from the next one.
    int64_t frame = 1;
    for (auto _ : state) {
        // The time moves on with each iteration, so the camera, the rotation and the other keyed
        // parameters keep changing. Drawing one fixed time would leave their work out of the
        // figure.
        drawShowFrame(show.graph(), frameTime(frame++));
        // Reading into client memory makes GL finish the picture before the call returns. Without
        // it the loop could time little more than the queueing of commands.
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // A rate is the count divided by the measured time: 120 iterations in 1.5 s give 80.
    // UseRealTime below makes that time wall-clock time.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time, because drawing may run on the GPU or on other threads while this one waits,
// and CPU time of this thread would miss it.
BENCHMARK(BM_SceneFrames)->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

// One stage of the chain after another, at 1280 x 720: the differences are each stage's cost.
void BM_SceneStages(benchmark::State& state) {
    // The argument indexes kStages, so the upper end of DenseRange below must stay at the array's
    // length minus one.
    const char* clip = kStages[state.range(0)];
    // The benchmark's own name shows just the index; the label puts the clip's name beside it.
    state.SetLabel(clip);
    LoadedShow show = load(1280, 720, clip);
    prepareFrameState();
    // size_t{1280} makes the whole product a size_t. The size must match the one given to load()
    // and to ReadPixels.
    std::vector<uint8_t> pixels(size_t{1280} * 720 * 4);
    // Draws the chosen clip once, so that its one-time work stays out of the differences between
    // stages.
    drawShowFrame(show.graph(), frameTime(0));
    int64_t frame = 1;
    for (auto _ : state) {
        drawShowFrame(show.graph(), frameTime(frame++));
        // The same read-back in every stage, so its cost cancels when one stage is subtracted from
        // the next. The step from pass to blurShot still includes the clear and the Layer2D that
        // blurShot adds around the blur.
        gl.ReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
}
// DenseRange includes both ends: 0 to 3 runs the four clips in chain order.
BENCHMARK(BM_SceneStages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loads with the real GL table, then draws with the no-op one. There is no read-back, since no
// picture is made.
void BM_SceneCpuOutsideGl(benchmark::State& state) {
    LoadedShow show = load(1280, 720);
    {
        // The object needs a name, as an unnamed temporary would be destroyed at the end of this
        // statement. The show is declared outside the block and so outlives it: whatever it
        // releases on destruction goes through the real entry points.
        const NullGl nullGl;  // the real table returns at the end of the block
        // Drawn after the swap, so that the first frame's one-time work is neither timed nor sent
        // to real GL.
        drawShowFrame(show.graph(), frameTime(0));  // bitmaps, particles and spline samples
        int64_t frame = 1;
        for (auto _ : state) drawShowFrame(show.graph(), frameTime(frame++));
    }
}
// Without UseRealTime the benchmark library goes by CPU time, which is the quantity wanted here.
BENCHMARK(BM_SceneCpuOutsideGl)->Unit(benchmark::kMicrosecond);

}  // namespace
