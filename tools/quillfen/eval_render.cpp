// quillfen eval for the render family: the frame at the item's time drawn as render draws it,
// and the picture the item holds in it, caught as the item completes it: pooled textures pass
// from node to node within a frame, so a picture read after the frame may be another node's.
// A node whose picture is the window (a pass into a mode-0 target, a layer drawn there) shows
// the frame as render writes it. A node no clip draws then is drawn alone after the frame.

#include <cstdio>
#include <optional>

#include "eval_printers.h"
#include "gl_errors.h"
#include "history_reach.h"
#include "playback/frame_loop.h"
#include "playback/show_session.h"
#include "png_codec.h"
#include "render/drawing_context.h"
#include "render/read_back.h"
#include "render/render_operator.h"
#include "render/render_target.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

// Where a node's picture was found.
enum class Source {
    None,         // not completed
    Texture,      // a texture it holds
    Destination,  // the texture of the target it drew into
    Window,       // the window, as the frame leaves it
};

// Listens to the show's drawing for one node's picture; the last one completed counts. A node
// that draws into the current target (a merge, a layer, a scene) leaves its picture there: in
// the target's texture once that target is complete, or on the window.
class PictureCatch {
public:
    PictureCatch(DrawingContext& drawing, RenderOperator& node) : drawing_(drawing), node_(node) {
        drawing_.onPictureComplete = [this](RenderOperator& done, GLuint texture) {
            complete(done, texture);
        };
    }
    ~PictureCatch() { drawing_.onPictureComplete = nullptr; }
    PictureCatch(const PictureCatch&) = delete;
    PictureCatch& operator=(const PictureCatch&) = delete;

    Source source() const { return source_; }
    // The texture read back as it was complete; empty for the window.
    const Picture& picture() const { return picture_; }

private:
    void complete(RenderOperator& done, GLuint texture) {
        const bool asDestination = &done == destination_;
        if (&done != &node_ && !asDestination) return;
        destination_ = nullptr;
        if (texture != 0) {
            picture_ = readTexture(texture);
            source_ = asDestination ? Source::Destination : Source::Texture;
            return;
        }
        RenderTarget* current = drawing_.target.get();
        if (!current || current->mode().getValue() == 0) {
            picture_ = {};
            source_ = Source::Window;
            return;
        }
        destination_ = current;
    }

    DrawingContext& drawing_;
    RenderOperator& node_;
    RenderOperator* destination_ = nullptr;  // a target whose completion is the node's picture
    Source source_ = Source::None;
    Picture picture_;
};

// The window as render reads a frame it writes: presented, read from the bound frame-buffer.
Picture readShownFrame(int32_t width, int32_t height) {
    AsyncReadBack readBack(width, height, 1);
    Picture frame{width, height, std::vector<uint8_t>(readBack.frameBytes())};
    readBack.request();
    readBack.collect(frame.rgba);
    flipRows(frame.rgba, width, height);
    return frame;
}

// A node no clip draws at the frame's time: alone, after the frame.
void drawAloneAfterTheFrame(RenderOperator& node, EvalRequest& request) {
    ShowSession& session = request.session;
    drawAlone(session.graph(), node, demoTimeOfMs(truncateToMs(request.position)));
    session.window().present();
    throwOnGlErrors(request.label, &session.graph());
}

struct FramePicture {
    Picture picture;
    Source source;
    bool drawnInFrame;
};

FramePicture pictureInTheFrame(RenderOperator& node, EvalRequest& request) {
    PictureCatch watch(request.session.drawing(), node);
    drawFrame(request.session, request.position, request.label);
    const bool drawnInFrame = watch.source() != Source::None;
    if (!drawnInFrame) drawAloneAfterTheFrame(node, request);
    // What completes nothing (a target of a size GL cannot make) leaves the window as it is.
    const Source source = watch.source() == Source::None ? Source::Window : watch.source();
    FramePicture result{source == Source::Window
                            ? readShownFrame(request.screen.x, request.screen.y)
                            : watch.picture(),
                        source, drawnInFrame};
    throwOnGlErrors("the read-back of " + request.label);
    return result;
}

const char* describe(Source source) {
    switch (source) {
        case Source::Texture:
            return "its texture";
        case Source::Destination:
            return "the texture of the target it draws into";
        default:
            return "its target on the screen";
    }
}

}  // namespace

bool printRender(Operator* op, EvalRequest& request) {
    RenderOperator* render = asRender(op);
    if (!render) return false;
    const FramePicture framed = pictureInTheFrame(*render, request);
    const Picture& picture = framed.picture;
    const std::string checksum = hex64(fnv1a64(picture.rgba.data(), picture.rgba.size()));

    const std::string& out = request.options.out;
    if (!out.empty()) writePngOutput(out, {picture.width, picture.height, picture.rgba});
    request.result["width"] = picture.width;
    request.result["height"] = picture.height;
    request.result["checksum"] = checksum;
    request.result["source"] = framed.source == Source::Window ? "screen" : "texture";
    request.result["drawnInFrame"] = framed.drawnInFrame;
    if (!out.empty()) request.result["out"] = out;
    if (request.options.json) {
        std::fprintf(request.report, "%s\n", request.result.dump().c_str());
        return true;
    }
    std::fprintf(request.report,
                 "%s: %d x %d pixels from %s, checksum %s (FNV-1a 64 of the RGBA bytes)%s%s\n",
                 request.label.c_str(), picture.width, picture.height, describe(framed.source),
                 checksum.c_str(), out.empty() ? "" : ", written to ", outputName(out).c_str());
    if (!framed.drawnInFrame)
        std::fprintf(request.report, "  no clip draws it in that frame: drawn alone after it\n");
    return true;
}

}  // namespace qf::cli
