// What the editor's own panels cost a frame at 1280 x 800, apart from the show's frames, on a
// private virtual display: playing the embedded show's source, dragging a slider through a
// camera's field of view (with the frames from the first move to a changed picture), and
// panning a made graph of 1,000 nodes, near and from afar. Each runs the editor once and
// reports medians (ms) as counters; run under `taskset -c 0,1` with LP_NUM_THREADS=2 for the
// figures of a machine of two cores.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace qf;
using qf::editor::EditorProbe;
using qf::editor::FrameCost;

qf::testing::VirtualDisplay& display() {
    static qf::testing::VirtualDisplay server("1600x1000x24");
    return server;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    copy.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&copy);
}

void mouse(uint32_t type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int32_t>(x);
        e.motion.y = static_cast<int32_t>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int32_t>(x);
        e.button.y = static_cast<int32_t>(y);
    }
    SDL_Event copy = e;
    if (type == SDL_MOUSEMOTION)
        copy.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    else
        copy.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&copy);
}

// A source of `count` nodes: trees of scalars, each reading the one before and, every seventh,
// a node of another tree; one clip that clears the screen, so that the show costs nothing.
std::string madeShow(int count) {
    std::string s =
        "nodes:\n  - {class: FloatOperator, name: settings}\n"
        "  - {class: ArrayConstant, name: audio, count: 4}\n"
        "  - {class: RenderTarget, name: screen, mode: 0, clearFlags: 1}\n";
    int made = 3;
    for (int tree = 0; made < count; ++tree) {
        s += "  - class: Multiply\n    name: t" + std::to_string(tree) + "\n    children:\n";
        for (int i = 0; i < 24 && made + 1 < count; ++i, made += 1) {
            const std::string name = "n" + std::to_string(tree) + "_" + std::to_string(i);
            const std::string value =
                (i % 7 == 6 && tree > 0)
                    ? "{link: n" + std::to_string(tree - 1) + "_" + std::to_string(i) + "}"
                    : std::to_string(i);
            s += "      - {class: FloatOperator, name: " + name + ", value: " + value + "}\n";
        }
        ++made;
    }
    return s +
           "timeline:\n  - - {node: screen, start: 0, end: 60}\n"
           "bindings: {samples: settings, aspect: settings, msLinear: settings, quality: "
           "settings, vertexTextures: settings, audio: audio}\n";
}

struct Run {
    std::vector<double> panelsCpu, panelsGl, pictures, show, work;
    int64_t firstMove = -1, changedAt = -1;
};

// Runs the editor on `source` and hands each frame to `user`; frames before `from` are not
// counted (opening, the first layout).
Run runEditor(const fs::path& source, const std::string& select,
              std::function<bool(EditorProbe&, int64_t, Run&)> user, int64_t from = 10) {
    qf::testing::ScopedEnv env("DISPLAY", display().name());
    editor::EditorOptions o;
    o.source = source;
    o.session.settings.width = 640;
    o.session.settings.height = 480;
    o.session.settings.quality = 2;
    o.session.screenSamples = 0;
    o.session.music = fs::path(QF_SAMPLE_MUSIC);
    o.audio = false;
    o.startSeconds = 20;
    o.select = select;
    o.stats = true;
    o.report = [](const std::string&) {};
    Run run;
    o.eachFrame = [&](int64_t frame, EditorProbe& probe) {
        if (frame > from) {
            const FrameCost& c = probe.lastFrameCost();
            run.panelsCpu.push_back(c.panelsCpuMs);
            run.panelsGl.push_back(c.panelsGlMs);
            run.pictures.push_back(c.picturesMs);
            run.work.push_back(c.workMs);
            if (c.showMs >= 0) run.show.push_back(c.showMs);
        }
        if (!user(probe, frame, run)) probe.quit();
    };
    editor::runEditor(o);
    return run;
}

void report(benchmark::State& state, const Run& run) {
    state.counters["panels_cpu_ms"] = median(run.panelsCpu);
    state.counters["panels_gl_ms"] = median(run.panelsGl);
    state.counters["panels_gl_ms_95th"] = percentile95(run.panelsGl);
    // Of the panels' GL time, the show's picture (and the previews') drawn into them.
    state.counters["pictures_gl_ms"] = median(run.pictures);
    state.counters["show_ms"] = median(run.show);
    state.counters["frame_work_ms"] = median(run.work);
    state.counters["frame_work_ms_95th"] = percentile95(run.work);
    state.counters["frames"] = static_cast<double>(run.work.size());
}

fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("qf_bench_editor_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir);
    return dir;
}

fs::path showcaseCopy(const fs::path& dir) {
    const fs::path content = fs::path(QF_SOURCE_DIR) / "src/content";
    fs::copy_file(content / "showcase.yaml", dir / "showcase.yaml",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(content / "showcase.palette.png", dir / "showcase.palette.png",
                  fs::copy_options::overwrite_existing);
    return dir / "showcase.yaml";
}

// Playing: the show drawn every frame, the playhead, the time and the plots moving.
void BM_EditorPlayingTheShowcase(benchmark::State& state) {
    const fs::path dir = scratch("playing");
    for (auto _ : state) {
        const Run run = runEditor(showcaseCopy(dir), "kick", [](EditorProbe&, int64_t frame, Run&) {
            if (frame == 5) {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = SDLK_SPACE;
                push(e);
            }
            return frame < 250;
        });
        report(state, run);
    }
    fs::remove_all(dir);
}

// Dragging the field of view's slider one pixel a frame: each frame a live edit and a new
// show frame; how many frames pass from the first move to a changed picture.
void BM_EditorDraggingASlider(benchmark::State& state) {
    const fs::path dir = scratch("slider");
    for (auto _ : state) {
        std::vector<uint8_t> before;
        auto grab = std::make_shared<ImVec2>();
        const Run run = runEditor(
            showcaseCopy(dir), "torusCameraB", [&](EditorProbe& p, int64_t frame, Run& r) {
                const auto box = p.landmark("field:torusCameraB.fieldOfView");
                if (!box) return frame < 20;
                int32_t w, h;
                if (frame == 8) {
                    *grab = box->centre();
                    before = p.showPixels(w, h);
                    mouse(SDL_MOUSEMOTION, grab->x, grab->y);
                } else if (frame == 9) {
                    mouse(SDL_MOUSEBUTTONDOWN, grab->x, grab->y);
                } else if (frame >= 10 && frame < 130) {
                    if (frame == 10) r.firstMove = frame;
                    mouse(SDL_MOUSEMOTION, grab->x - static_cast<float>(frame - 9), grab->y);
                } else if (frame == 130) {
                    mouse(SDL_MOUSEBUTTONUP, grab->x - 120, grab->y);
                }
                if (r.firstMove >= 0 && r.changedAt < 0 && p.showPixels(w, h) != before)
                    r.changedAt = frame;
                return frame < 140;
            });
        report(state, run);
        state.counters["edit_to_screen_frames"] =
            static_cast<double>(run.changedAt - run.firstMove);
    }
    fs::remove_all(dir);
}

// Panning the made graph: a drag across the graph panel and back, again and again; zoomed in
// (the boxes with their names) or out (every box in view, no names).
void BM_EditorPanningAThousandNodes(benchmark::State& state) {
    const fs::path dir = scratch("graph");
    const fs::path source = dir / "thousand.yaml";
    std::ofstream(source) << madeShow(1000);
    const int zoomOut = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto centre = std::make_shared<ImVec2>();
        const Run run = runEditor(
            source, "",
            [&](EditorProbe& p, int64_t frame, Run&) {
                if (frame == 3) {
                    *centre = p.landmark("graph")->centre();
                    mouse(SDL_MOUSEMOTION, centre->x, centre->y);
                } else if (frame == 4) {
                    for (int i = 0; i < zoomOut; ++i) {
                        SDL_Event e{};
                        e.type = SDL_MOUSEWHEEL;
                        e.wheel.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
                        e.wheel.y = -1;
                        SDL_PushEvent(&e);
                    }
                } else if (frame == 6) {
                    mouse(SDL_MOUSEBUTTONDOWN, centre->x, centre->y);
                } else if (frame > 6) {
                    // 4 pixels a frame, 80 frames one way, 80 back.
                    const int64_t step = (frame - 6) % 160;
                    const float dx = static_cast<float>(step < 80 ? step : 160 - step) * 4;
                    mouse(SDL_MOUSEMOTION, centre->x - dx, centre->y - dx / 2);
                }
                return frame < 400;
            },
            12);
        report(state, run);
        state.counters["fps_if_unpaced"] = 1000.0 / median(run.work);
    }
    fs::remove_all(dir);
}

BENCHMARK(BM_EditorPlayingTheShowcase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorDraggingASlider)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPanningAThousandNodes)
    ->Arg(0)
    ->Arg(12)
    ->ArgName("zoomedOut")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
