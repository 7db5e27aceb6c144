#include "playback/frame_loop.h"

#include <SDL.h>

#include <cmath>

#include "core/demo_context.h"
#include "core/graph.h"
#include "core/timeline_clip.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_state.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"

namespace qf {

namespace {
constexpr int kStartTimeoutMs = 5000;
}  // namespace

int64_t truncateToMs(double seconds) {
    // 1.2345 s becomes 1234.5 and is cut to 1234. The negated test below also sends NaN to 0,
    // which a plain ms <= 0.0 would let through.
    const double ms = seconds * 1000.0;
    // A clock is never negative or endless, but a broken one must not overflow the cast.
    if (!(ms > 0.0)) return 0;
    // Infinity ends here too; the cap is below 2^53, so a double holds it exactly.
    if (ms > 9.0e15) return int64_t{9000000000000000};
    return static_cast<int64_t>(ms);
}

float demoTimeOfMs(int64_t ms) {
    return static_cast<float>(static_cast<double>(ms) / 1000.0);
}

void prepareFrameState() {
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.Enable(GL_MULTISAMPLE);
}

namespace {

// The state every frame's clips draw in, at demo time t.
void beginShowFrame(DemoContext& context, float t) {
    context.setTime(t);
    gl.Enable(GL_NORMALIZE);
    gl.CullFace(GL_BACK);
    gl.Enable(GL_CULL_FACE);
}

void endShowFrame(DemoContext& context) {
    bindScreen();
    drawingOf(context).endFrame();
}

}  // namespace

void drawShowFrame(const Graph& graph, float t) {
    DemoContext& context = graph.context;
    beginShowFrame(context, t);
    for (const TimelineClip* clip : activeClips(context.timeline(), t)) {
        // Each clip in a lighting scope of its own: the lights one scene turns on are not the
        // next one's.
        GlStateGuard lighting;
        lighting.attributes(GL_LIGHTING_BIT);
        clip->apply(t);
        Operator* op = clip->op();
        if (op->isRenderable())
            if (RenderOperator* render = asRender(op)) render->draw();
    }
    endShowFrame(context);
}

void drawAlone(const Graph& graph, RenderOperator& op, float t) {
    DemoContext& context = graph.context;
    CurrentRenderTarget& current = drawingOf(context).target;
    // A target the frames before left current ends: op draws onto the window, cleared.
    current.set(nullptr);
    current.restore(context);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beginShowFrame(context, t);
    {
        GlStateGuard lighting;
        lighting.attributes(GL_LIGHTING_BIT);
        op.process();
        op.draw();
        // A target op made current ends too, which completes its picture.
        current.set(nullptr);
    }
    endShowFrame(context);
}

float drawShowFrameAt(const Graph& graph, AudioFeed* feed, double position) {
    const float t = demoTimeOfMs(truncateToMs(position));
    // The feed's hand-over: the newest block the music has reached, before the time moves.
    if (feed) feed->update(feed->framesAt(position));
    drawShowFrame(graph, t);
    return t;
}

FrameLoopResult runFrameLoop(const Graph& graph, MainWindow& window, PlaybackClock& clock,
                             AudioFeed* feed, int64_t endMs,
                             const std::function<void(float)>& afterFrame, double fromSeconds) {
    ShowInPlay show{&graph, feed, endMs};
    FrameLoopHooks hooks;
    hooks.afterFrame = afterFrame;
    return runFrameLoop(show, window, clock, fromSeconds, hooks);
}

FrameLoopResult runFrameLoop(ShowInPlay& show, MainWindow& window, PlaybackClock& clock,
                             double fromSeconds, const FrameLoopHooks& hooks) {
    prepareFrameState();
    clock.startAt(fromSeconds);
    // Wait for playback to begin, polling every millisecond, but not forever: music that never
    // starts simply ends the show.
    FrameLoopResult result;
    for (int waited = 0; !clock.isPlaying(); ++waited) {
        if (waited >= kStartTimeoutMs) return result;
        SDL_Delay(1);
    }

    while (clock.isPlaying()) {
        window.pumpMessages();
        if (hooks.beforeFrame) hooks.beforeFrame(show);
        const double position = clock.positionSeconds();
        const int64_t ms = truncateToMs(position);
        if (ms > show.endMs) {
            result.end = FrameLoopResult::End::DemoTime;
            return result;
        }
        const float t = drawShowFrameAt(*show.graph, show.feed, position);
        if (hooks.overDraw) hooks.overDraw(show, t);
        window.present();
        ++result.frames;
        result.lastTime = t;
        if (hooks.afterFrame) hooks.afterFrame(t);
    }
    result.end = FrameLoopResult::End::MusicStopped;
    return result;
}

}  // namespace qf
