#pragma once

// The drawing side of one show: its pooled off-screen textures, the target drawing currently
// goes to, the visit budget of the render family and the shader programs. Whoever opens a show
// for drawing owns one (the show session; a test's show) and attaches it to the demo context of
// every graph it draws, a reloaded one too, so operators reach it through Operator::context().
// It goes after those graphs and before the GL context.

#include <functional>
#include <unordered_map>

#include "render/current_render_target.h"
#include "render/render_texture.h"
#include "render/render_visit.h"
#include "render/shader_program.h"

namespace qf {

class DemoContext;
class Operator;
class RenderOperator;

struct DrawingContext {
    DrawingContext() = default;
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // After each frame: textures nobody held for a few frames go.
    void endFrame() { textures.endFrame(); }

    // Told by each node as its picture is complete in a frame: `texture` holds it now (a pooled
    // texture may hold another node's picture later in the same frame), or, when 0, the node
    // has drawn into the current target (none: the window). Whoever previews one node while the
    // show draws (eval, an editor) listens.
    std::function<void(RenderOperator& node, GLuint texture)> onPictureComplete;
    void pictureComplete(RenderOperator& node, GLuint texture) const {
        if (onPictureComplete) onPictureComplete(node, texture);
    }

    // The node whose picture stands for op's (or null): a twin of the show that primes its
    // drawing (playback/show_primer.h) makes no bitmap texture of its own, its BitmapToRender
    // nodes show the show's.
    RenderOperator* lenderOf(const Operator& op) const {
        const auto found = lenders.find(&op);
        return found == lenders.end() ? nullptr : found->second;
    }

    RenderTexturePool textures;
    CurrentRenderTarget target;
    VisitBudget visits;
    ProgramCache programs;
    std::unordered_map<const Operator*, RenderOperator*> lenders;
};

// The drawing context attached to show (or to the show op belongs to); one must be attached
// before anything of the show draws.
DrawingContext& drawingOf(const DemoContext& show);
DrawingContext& drawingOf(const Operator& op);

}  // namespace qf
