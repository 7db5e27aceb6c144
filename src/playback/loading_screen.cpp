#include "playback/loading_screen.h"

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "render/render_operator.h"

namespace qf {

namespace {

// Projection -1..1 on both axes, filled polygons, colour and depth cleared. The projection is
// loaded, not pushed: it stays set after the frame.
void prepareFrame() {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void LoadingScreen::drawBar(float p) {
    prepareFrame();
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_COLOR_MATERIAL);
    const float c = p < 0.8f ? 1.0f : 5.0f - p / 0.2f;
    gl.Color3f(c, c, c);
    const float x = p * 1.6f - 0.8f;
    gl.Begin(GL_QUADS);
    gl.Vertex2f(-0.8f, 0.05f);
    gl.Vertex2f(x, 0.05f);
    gl.Vertex2f(x, -0.05f);
    gl.Vertex2f(-0.8f, -0.05f);
    gl.End();
}

void LoadingScreen::show(const GraphLoader& loader, float p) {
    window_.pumpMessages();
    bindScreen();
    const Vec2i screen = loader.graph().context.getScreenSize();
    gl.Viewport(0, 0, screen.x, screen.y);

    GlStateGuard state;
    state.attributes(kAllAttribBits);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    state.program();
    gl.UseProgram(0);

    const Graph& graph = loader.graph();
    // A loading-screen graph that does not end in a picture shows the bar instead.
    RenderOperator* loading = asRender(graph.loadingOperator);
    if (loading) {
        for (Operator* driver : graph.loadingDrivers)
            if (auto* f = dynamic_cast<FloatOperator*>(driver)) f->setValue(p);
        loading->process();
        prepareFrame();
        loading->draw();
    } else {
        drawBar(p);
    }

    state.restore();
    window_.present();
}

}  // namespace qf
