/*
 * Runs a throwaway copy of a show through its precalculation and then one frame per distinct list
 * of active operators, with rasterization switched off. The constructor reads the copy, and prime
 * uses it up. clipChangeMoments picks the times to draw, while scoped objects hold the discard
 * switch, the lent textures and the GL state, each undone when its scope ends.
 */
#include "playback/show_primer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/graph.h"
#include "core/graph_loader.h"
#include "core/operator.h"
#include "core/timeline_clip.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_extensions.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "playback/frame_loop.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"

namespace qf {

namespace {

// Every pixel the twin draws is dropped before it is shaded: clears too, while blits (the
// multisample resolves, whose programs want compiling as well) still copy. Attribute pops
// leave the switch alone.
class DiscardingRasterizer {
public:
    DiscardingRasterizer() { gl.Enable(GL_RASTERIZER_DISCARD); }
    ~DiscardingRasterizer() { gl.Disable(GL_RASTERIZER_DISCARD); }
    DiscardingRasterizer(const DiscardingRasterizer&) = delete;
    DiscardingRasterizer& operator=(const DiscardingRasterizer&) = delete;
};

// Lists operators rather than clips, so two clips that share an operator count as the same
// content.
std::vector<const Operator*> clipsAt(const Graph& show, float t) {
    std::vector<const Operator*> ops;
    for (const TimelineClip* clip : activeClips(show.context.timeline(), t))
        ops.push_back(clip->op());
    return ops;
}

}  // namespace

std::vector<float> clipChangeMoments(const Graph& show) {
    const PtrList& tracks = show.context.timeline();
    std::vector<float> starts{0.0f};
    for (int32_t i = 0; i < tracks.count(); ++i) {
        const PtrList* track = tracks.pointerAt<PtrList>(i);
        for (int32_t j = 0; j < track->count(); ++j) {
            const TimelineClip* clip = track->pointerAt<TimelineClip>(j);
            starts.push_back(clip->start());
            starts.push_back(clip->end());
        }
    }
    // Sorting comes first because unique drops only neighbouring equals: 0, 5, 10, 5 becomes 0, 5,
    // 10. It also makes the moment kept for a repeated list its earliest.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<float> moments;
    std::vector<std::vector<const Operator*>> seen;
    for (float t : starts) {
        if (t < 0.0f || t >= show.lengthSeconds()) continue;
        std::vector<const Operator*> clips = clipsAt(show, t);
        // Lists are compared element by element, so the same operators in another order count as a
        // new list.
        if (clips.empty() || std::find(seen.begin(), seen.end(), clips) != seen.end()) continue;
        seen.push_back(std::move(clips));
        moments.push_back(t);
    }
    return moments;
}

ShowPrimer::ShowPrimer(std::span<const uint8_t> stream, const DisplaySettings& probed)
    : twin_(std::make_unique<GraphLoader>(stream, probed)) {
    twin_->readStream();
    if (!probed.vertexTextures) twin_->rebindVertexTextures(false);
}

// Defined here, where GraphLoader is a complete type, as unique_ptr needs for deleting it.
ShowPrimer::~ShowPrimer() = default;

bool ShowPrimer::available() {
    // atoi stops at the first character that is not part of the number: "2.1" gives 2 and leaves
    // the answer to the extension.
    const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    return (version && std::atoi(version) >= 3) || hasGlExtension("GL_EXT_transform_feedback");
}

namespace {

// The twin's bitmap textures are the show's while it lives: the same stream gives the same
// items in the same order.
class LentBitmaps {
public:
    LentBitmaps(DrawingContext& drawing, const Graph& show, const Graph& twin) : drawing_(drawing) {
        // Items are paired by index up to the shorter list; an empty slot or a differing type on
        // either side lends nothing.
        for (size_t i = 1; i < show.items.size() && i < twin.items.size(); ++i) {
            Operator* own = show.items[i];
            if (own && twin.items[i] && own->getType() == type_id::BitmapToRender &&
                twin.items[i]->getType() == own->getType())
                drawing.lenders[twin.items[i]] = asRender(own);
        }
    }
    ~LentBitmaps() { drawing_.lenders.clear(); }
    LentBitmaps(const LentBitmaps&) = delete;
    LentBitmaps& operator=(const LentBitmaps&) = delete;

private:
    DrawingContext& drawing_;
};

}  // namespace

// Works once per primer, since twin_ is empty afterwards.
void ShowPrimer::prime(DrawingContext& drawing, const Graph& show,
                       const std::function<void(float)>& progress) {
    Graph& twin = twin_->graph();
    twin.context.attachDrawing(&drawing);
    const std::vector<float> moments = clipChangeMoments(twin);
    {
        // The show's own frames start from the state the primer found.
        GlStateGuard state;
        state.attributes(kAllAttribBits);
        state.program();
        // Must be in place before the twin is precalculated: BitmapToRender::process looks up its
        // lender in the drawing context, and without one it would upload its own bitmap.
        const LentBitmaps lent(drawing, show, twin);
        {
            const DiscardingRasterizer discard;
            twin_->precalculate();
        }
        prepareFrameState();
        for (size_t i = 0; i < moments.size(); ++i) {
            {
                const DiscardingRasterizer discard;
                drawShowFrame(twin, moments[i]);
            }
            // Called outside the discard scope, so the callback can draw visibly. Four moments
            // report 0.25, 0.5, 0.75 and 1; with no moments there is no report and no division by
            // zero.
            if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(moments.size()));
        }
        // The twin's targets go before the state is put back, and the lent textures with it.
        twin_.reset();
    }
    // Follows the twin's end, because textures it still held would not yet count as free.
    drawing.textures.dropFree();
    bindScreen();
}

}  // namespace qf
