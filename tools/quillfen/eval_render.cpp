// quillfen eval for the render family: the operator drawn headless at the item's time, its
// texture read back (or, for operators that draw into the current target, the picture they
// leave there), as a size and checksum or a PNG.

#include <cstdio>

#include "eval_printers.h"
#include "gl_errors.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "playback/frame_loop.h"
#include "png_codec.h"
#include "render/drawing_context.h"
#include "render/read_back.h"
#include "render/render_operator.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

bool printRender(Operator* op, EvalRequest& request) {
    RenderOperator* render = asRender(op);
    if (!render) return false;
    const int32_t width = request.screen.x, height = request.screen.y;

    prepareFrameState();
    bindScreen();
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render->draw();
    // Ending the current target resolves what was drawn into it.
    drawingOf(*render).target.set(nullptr);
    bindScreen();
    throwOnGlErrors(request.label, request.graph);
    const GLuint texture = render->texture();
    const Picture picture = texture ? readTexture(texture) : readFramebuffer(width, height);
    throwOnGlErrors("the read-back of " + request.label);
    const std::string checksum = hex64(fnv1a64(picture.rgba.data(), picture.rgba.size()));

    const std::string& out = request.options.out;
    if (!out.empty()) writePngOutput(out, {picture.width, picture.height, picture.rgba});
    request.result["width"] = picture.width;
    request.result["height"] = picture.height;
    request.result["checksum"] = checksum;
    request.result["source"] = texture ? "texture" : "screen";
    if (!out.empty()) request.result["out"] = out;
    if (request.options.json) {
        std::fprintf(request.report, "%s\n", request.result.dump().c_str());
    } else {
        std::fprintf(
            request.report,
            "%s: %d x %d pixels from its %s, checksum %s (FNV-1a 64 of the RGBA bytes)%s%s\n",
            request.label.c_str(), picture.width, picture.height,
            texture ? "texture" : "target on the screen", checksum.c_str(),
            out.empty() ? "" : ", written to ", outputName(out).c_str());
    }
    return true;
}

}  // namespace qf::cli
