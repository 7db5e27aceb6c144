/*
 * Shows the selected operator's result in the editor, drawn according to its family. For a render
 * node the calls go in order: beforeShowFrame sets a callback, the show's frame reports completed
 * pictures to it, afterShowFrame draws the node alone if nothing was caught and takes the callback
 * off, and draw() shows the result. Bitmaps, meshes, arrays and splines are processed in draw()
 * when dirty; scalars are sampled by moving the graph through time and putting it back. Caught
 * pictures and uploaded bitmaps share picture_, so bitmap_ records whose pixels it holds.
 */
#include "preview_panel.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "array/array_operator.h"
#include "bitmap/bitmap_operator.h"
#include "core/graph.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"
#include "mesh/mesh_operator.h"
#include "platform/gl_context.h"
#include "platform/gl_state.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"
#include "render/render_target.h"
#include "spline/spline_operator.h"

namespace qf::editor {

namespace {

constexpr int32_t kMeshSide = 256;
constexpr int kPlotSamples = 240;
constexpr size_t kMostShown = 20000;

// An operator whose class has no schema counts as a scalar; drawScalar then shows nothing if
// asScalar does not accept it.
Family familyOfOperator(const Operator& op) {
    const ClassSchema* schema = findClass(op.getType());
    return schema ? schema->family : Family::Scalar;
}

ImTextureID textureId(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
}

// The largest size of `picture`'s shape that fits `area`.
ImVec2 fitted(Vec2i picture, ImVec2 area) {
    // An empty picture gets size zero, which also avoids a division by zero. For 1280 x 720 in an
    // area of 400 x 300 the scales are 0.3125 and 0.417; the smaller is taken, giving 400 x 225.
    // Small pictures are enlarged the same way.
    if (picture.x <= 0 || picture.y <= 0) return ImVec2(0, 0);
    const float scale =
        std::min(area.x / static_cast<float>(picture.x), area.y / static_cast<float>(picture.y));
    return ImVec2(static_cast<float>(picture.x) * scale, static_cast<float>(picture.y) * scale);
}

// Sets the show's time and the local times of the clips active then, and hands the music's
// block there to the graph, as a frame does before it draws.
void setFrameTime(Graph& graph, AudioFeed* feed, double position) {
    // The music's block goes first, then the graph's time, then the clips, which are looked up and
    // applied with the same t. The position is cut to whole milliseconds before it becomes t, so
    // two positions within one millisecond give the same time.
    if (feed) feed->update(feed->framesAt(position));
    const float t = demoTimeOfMs(truncateToMs(position));
    graph.context.setTime(t);
    for (const TimelineClip* clip : activeClips(graph.context.timeline(), t)) clip->apply(t);
}

}  // namespace

// This deletes GL objects, so the context they belong to has to be current.
PreviewPanel::~PreviewPanel() {
    picture_.release();
    alone_.release();
    mesh_.release();
    if (copyFramebuffer_) gl.DeleteFramebuffersEXT(1, &copyFramebuffer_);
}

// [SECTION] Catching a render node's picture in the frame

void PreviewPanel::beforeShowFrame(Graph& graph, int32_t selected) {
    // The last frame's catch is dropped before the checks, so with no render node selected, or no
    // drawing context yet, caught_ stays None.
    catching_ = nullptr;
    destination_ = nullptr;
    caught_ = Caught::None;
    RenderOperator* node = asRender(graph.item(selected));
    if (!node || !graph.context.drawing()) return;
    catching_ = node;
    pictureItem_ = selected;
    // The callback holds a pointer to this panel until afterShowFrame takes it off, so the two
    // calls have to come as a pair around the show's frame.
    drawingOf(graph.context).onPictureComplete = [this](RenderOperator& done, GLuint texture) {
        pictureComplete(done, texture);
    };
}

void PreviewPanel::afterShowFrame(Graph& graph, int32_t selected) {
    if (catching_) {
        // The callback is still set here, so that a picture completed while the node is drawn
        // alone is caught as well.
        drawAloneIfMissed(graph, *catching_);
        drawingOf(graph.context).onPictureComplete = nullptr;
        catching_ = nullptr;
    }
    // What a scalar that cannot be sampled showed in this frame.
    Operator* op = graph.item(selected);
    // plot_.sampled and plot_.item are settled by samplePlot when the panel draws, so recording
    // starts once the scalar has been shown. The key is the show's time in whole milliseconds: a
    // second frame at the same millisecond replaces the value.
    if (op && familyOfOperator(*op) == Family::Scalar && !plot_.sampled && plot_.item == selected)
        if (FloatOperator* scalar = asScalar(op)) {
            // Bounds the memory of a long session: at kMostShown values the map is emptied and the
            // curve starts over.
            if (plot_.shown.size() >= kMostShown) plot_.shown.clear();
            plot_.shown[truncateToMs(graph.context.getTime())] = scalar->getValue();
        }
}

// The last picture a node completes in the frame counts. One that draws into the current
// target leaves its picture in that target's texture once the target is complete, or on the
// window (the show panel).
void PreviewPanel::pictureComplete(RenderOperator& done, GLuint texture) {
    // Worked out before destination_ is cleared below. Two operators matter here: the selected
    // node, and the target it drew into if an earlier call is waiting for that. Texture 0 means
    // the picture went into the current target. For example, the node reports 0 inside a target,
    // which becomes destination_; when that target reports texture 7, the call passes as
    // asDestination and 7 is copied.
    const bool asDestination = &done == destination_;
    if (&done != catching_ && !asDestination) return;
    destination_ = nullptr;
    if (texture != 0) {
        copyTexture(texture);
        caught_ = Caught::Texture;
        return;
    }
    RenderTarget* current = drawingOf(*catching_).target.get();
    // No target, or one whose mode is 0, means the window; draw() then shows the show's texture
    // and no copy is made.
    if (!current || current->mode().getValue() == 0) {
        caught_ = Caught::Window;
        return;
    }
    // caught_ is left alone until the target reports. If it does not, and nothing was caught
    // before, drawAloneIfMissed still finds None and draws the node itself.
    destination_ = current;
}

void PreviewPanel::copyTexture(GLuint texture) {
    // The copy is made at once, because a pooled texture may hold another node's picture later in
    // the frame. It runs in the middle of the show's drawing, hence the guard over the bindings.
    GlStateGuard state;
    state.texture2D();
    state.framebuffers();
    gl.BindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) return;
    picture_.make(w, h, false);
    if (!copyFramebuffer_) gl.GenFramebuffersEXT(1, &copyFramebuffer_);
    // glCopyTexSubImage2D reads from the bound frame buffer, so the source is attached to one and
    // picture_'s texture is bound to receive the pixels.
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, copyFramebuffer_);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                               0);
    gl.BindTexture(GL_TEXTURE_2D, picture_.color());
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    changed(picture_.color());
    // Detached so that this frame buffer, kept between calls, does not hold on to a texture that
    // belongs elsewhere.
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    // picture_ no longer holds a bitmap's pixels, so drawBitmap has to upload again even where its
    // revisions match.
    bitmap_ = nullptr;
}

// A node no clip draws at this time is drawn alone after the frame, on a screen of its own.
void PreviewPanel::drawAloneIfMissed(Graph& graph, RenderOperator& node) {
    if (caught_ != Caught::None) return;
    const Vec2i screen = graph.context.getScreenSize();
    alone_.make(screen.x, screen.y, true);
    const GLuint previous = screenFramebuffer();
    // What the node would draw on the window goes into alone_ instead, which has the screen's
    // size, depth and stencil. The previous screen is set and bound again after the guard's scope
    // has ended.
    setScreenFramebuffer(alone_.framebuffer());
    {
        GlStateGuard state;
        state.viewport();
        drawAlone(graph, node, graph.context.getTime());
    }
    setScreenFramebuffer(previous);
    bindScreen();
    // With Texture, pictureComplete has already made the copy during drawAlone. Otherwise whatever
    // was drawn is in alone_ and is copied from there.
    if (caught_ == Caught::Window || caught_ == Caught::None) copyTexture(alone_.color());
    caught_ = Caught::Texture;
}

// [SECTION] Drawing the preview

void PreviewPanel::draw(EditorFrame& frame, ImVec2 size, GLuint showTexture, Vec2i showSize) {
    Operator* op = frame.graph.item(frame.selected);
    if (!op) {
        ImGui::TextDisabled("Nothing selected.");
        return;
    }
    // A panel squeezed to nothing still gives 16 x 16, so drawArray has a column to divide by.
    const ImVec2 area(std::max(size.x, 16.0f), std::max(size.y, 16.0f));
    switch (familyOfOperator(*op)) {
        case Family::Render:
            // The selection can change between the frame and this call; pictureItem_ tells whose
            // picture was caught, so that it is not shown for another node.
            if (frame.selected != pictureItem_ || caught_ == Caught::None)
                ImGui::TextDisabled("Not drawn yet.");
            else if (caught_ == Caught::Window)
                drawImage(showTexture, showSize, area, "its picture is the window");
            else
                drawImage(picture_.color(), {picture_.width(), picture_.height()}, area, nullptr);
            break;
        case Family::Bitmap:
            drawBitmap(*op, area, frame.graphRevision);
            break;
        case Family::Mesh:
            drawMesh(*op, area);
            break;
        case Family::Scalar:
            drawScalar(frame, *op, area);
            break;
        case Family::Array:
            drawArray(*op, area);
            break;
        case Family::Spline:
            drawSpline(*op, area);
            break;
        case Family::Scene:
            ImGui::TextWrapped("A scene: its picture is its SceneToRender's.");
            break;
    }
}

void PreviewPanel::drawImage(GLuint texture, Vec2i size, ImVec2 area, const char* caption) {
    if (caption) {
        ImGui::TextDisabled("%s", caption);
        area.y -= ImGui::GetTextLineHeightWithSpacing();
    }
    const ImVec2 shown = fitted(size, area);
    // GL's rows go up: the picture is turned over.
    ImGui::Image(textureId(texture), shown, ImVec2(0, 1), ImVec2(1, 0));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%d x %d", size.x, size.y);
}

void PreviewPanel::drawBitmap(Operator& op, ImVec2 area, uint64_t graphRevision) {
    BitmapOperator* bitmap = asBitmap(&op);
    if (!bitmap) return;
    if (bitmap->isDirty()) bitmap->process();
    const PixelBuffer& pixels = bitmap->readPixelBuffer();
    if (pixels.width() <= 0 || pixels.height() <= 0) {
        ImGui::TextDisabled("An empty bitmap.");
        return;
    }
    // The pixels are uploaded when the operator, its revision or the graph's revision differs from
    // the last upload. In other frames the texture is reused and no damage is reported.
    if (bitmap_ != &op || bitmapRevision_ != op.getRevision() || bitmapGraph_ != graphRevision) {
        picture_.make(pixels.width(), pixels.height(), false);
        GlStateGuard state;
        state.texture2D();
        state.pixelStore(GL_UNPACK_ALIGNMENT, 4);
        gl.BindTexture(GL_TEXTURE_2D, picture_.color());
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.width(), pixels.height(), GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels.data());
        changed(picture_.color());
        bitmap_ = &op;
        bitmapRevision_ = op.getRevision();
        bitmapGraph_ = graphRevision;
    }
    const ImVec2 shown = fitted({pixels.width(), pixels.height()}, area);
    // Bitmaps are stored first row first, as ImGui shows them.
    ImGui::Image(textureId(picture_.color()), shown);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%d x %d", pixels.width(), pixels.height());
}

void PreviewPanel::drawMesh(Operator& op, ImVec2 area) {
    MeshOperator* meshOp = asMesh(&op);
    if (!meshOp) return;
    if (meshOp->isDirty()) meshOp->process();
    const Mesh& mesh = meshOp->getMesh();
    if (mesh.vertices.empty()) {
        ImGui::TextDisabled("An empty mesh.");
        return;
    }
    Vec3 low = mesh.vertices[0].position, high = low;
    for (const MeshVertex& v : mesh.vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y),
               std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                std::max(high.z, v.position.z)};
    }
    const Vec3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    // Half the diagonal of the bounding box: a sphere of this radius around the centre holds the
    // mesh at any angle, so the viewing distance can stay fixed while it turns. A box of 2 x 2 x 1
    // has a diagonal of 3 and a radius of 1.5. The lower limit keeps a single point from giving
    // zero.
    const float radius = std::max(0.001f, std::sqrt((high.x - low.x) * (high.x - low.x) +
                                                    (high.y - low.y) * (high.y - low.y) +
                                                    (high.z - low.z) * (high.z - low.z)) /
                                              2);
    // One degree a call, so the speed follows the editor's frame rate, not the show's time.
    meshAngle_ = std::fmod(meshAngle_ + 1.0f, 360.0f);
    mesh_.make(kMeshSide, kMeshSide, true);
    {
        // The guard gives back the state named in these lines; a change to other GL state in this
        // block needs its own line here.
        GlStateGuard state;
        state.framebuffers();
        state.viewport();
        state.attributes(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT |
                         GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT);
        state.clientAttributes();
        state.program();
        state.matrixStacks();
        gl.UseProgram(0);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, mesh_.framebuffer());
        gl.Viewport(0, 0, kMeshSide, kMeshSide);
        gl.ClearColor(0.12f, 0.13f, 0.16f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.Enable(GL_LIGHTING);
        gl.Enable(GL_LIGHT0);
        gl.Enable(GL_NORMALIZE);
        // With culling off, back faces are visible; two-sided lighting turns their normals round,
        // so an open mesh is lit from behind too.
        gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        const float light[4] = {0.4f, 0.7f, 1.0f, 0.0f};
        const float diffuse[4] = {0.85f, 0.82f, 0.75f, 1};
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        // GL transforms a light's position by the model-view matrix current at this call. With the
        // identity the light stays fixed to the viewer while the mesh turns under it. The fourth
        // component, 0, makes it a direction.
        gl.Lightfv(GL_LIGHT0, GL_POSITION, light);
        gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // Half a width of 0.05 at distance 0.1 is a slope of 0.5. From 2.4 radii away the view
        // reaches 1.2 radii to each side of the centre, and its slanted edges pass about 1.07
        // radii from it, so the bounding sphere fits.
        gl.Frustum(-0.05, 0.05, -0.05, 0.05, 0.1, 100.0 * radius + 10);
        gl.MatrixMode(GL_MODELVIEW);
        // A vertex goes through these calls from the last to the first: centred on the origin,
        // turned about y, tilted by 20 degrees, then moved away from the eye.
        gl.Translatef(0, 0, -radius * 2.4f);
        gl.Rotatef(20, 1, 0, 0);
        gl.Rotatef(meshAngle_, 0, 1, 0);
        gl.Translatef(-centre.x, -centre.y, -centre.z);
        const auto* base = reinterpret_cast<const char*>(mesh.vertices.data());
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, sizeof(MeshVertex), base + offsetof(MeshVertex, position));
        gl.NormalPointer(GL_FLOAT, sizeof(MeshVertex), base + offsetof(MeshVertex, normal));
        // Lines, triangles and quads lie in stretches of one vertex array. The counts are of
        // primitives, hence the factors 2, 3 and 4.
        if (mesh.lineCount) gl.DrawArrays(GL_LINES, mesh.lineStart(), mesh.lineCount * 2);
        if (mesh.triangleCount)
            gl.DrawArrays(GL_TRIANGLES, mesh.triangleStart(), mesh.triangleCount * 3);
        if (mesh.quadCount) gl.DrawArrays(GL_QUADS, mesh.quadStart(), mesh.quadCount * 4);
    }
    // The mesh has turned since the last call, so its texture is damage even when the operator did
    // not change.
    changed(mesh_.color());
    const ImVec2 shown = fitted({kMeshSide, kMeshSide}, area);
    ImGui::Image(textureId(mesh_.color()), shown, ImVec2(0, 1), ImVec2(1, 0));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%d vertices: %d triangles, %d quads, %d lines", mesh.vertexCount(),
                          mesh.triangleCount, mesh.quadCount, mesh.lineCount);
}

// [SECTION] Numbers: scalars, arrays, splines

bool PreviewPanel::timeAlone(Operator& op) {
    // Walks the operator's inputs and parameters, and theirs in turn. The set keeps an operator
    // reached by two paths, or through a loop, from being walked twice. One of the history types
    // anywhere gives false: such a value depends on the frames before it, so jumping to a time
    // does not reproduce it.
    std::set<const Operator*> seen;
    std::vector<Operator*> todo{&op};
    while (!todo.empty()) {
        Operator* o = todo.back();
        todo.pop_back();
        if (!seen.insert(o).second) continue;
        const int32_t type = o->getType();
        if (type == type_id::MathInterpolator || type == type_id::RenderTextureFIFO ||
            type == type_id::ArrayFIFO)
            return false;
        for (Operator* input : o->inputs()) todo.push_back(input);
        for (int32_t i = 0; i < o->parameterCount(); ++i) todo.push_back(o->parameter(i));
    }
    return true;
}

// The scalar over the timeline's visible range: sampled again when the range, the source or
// the show changes (not while it plays), or, for a scalar behind a history, the values frames
// showed.
void PreviewPanel::samplePlot(EditorFrame& frame, Operator& op) {
    const TimeRange range = frame.view;
    const bool stale = plot_.item != frame.selected || plot_.document != frame.documentRevision ||
                       plot_.graph != frame.graphRevision || plot_.range.from != range.from ||
                       plot_.range.to != range.to;
    if (!stale) return;
    // The recorded values stay when only the range or the document changes, so scrolling the
    // timeline does not lose them.
    if (plot_.item != frame.selected || plot_.graph != frame.graphRevision) plot_.shown.clear();
    plot_.item = frame.selected;
    plot_.document = frame.documentRevision;
    plot_.graph = frame.graphRevision;
    plot_.range = range;
    plot_.sampled = timeAlone(op);
    plot_.samples.clear();
    // samples stays empty here, and drawScalar takes its points from plot_.shown.
    if (!plot_.sampled) return;
    FloatOperator* scalar = asScalar(&op);
    for (int i = 0; i < kPlotSamples; ++i) {
        // Sampling moves the graph itself through time, which is why its position is set again
        // after the loop. Dividing by 239 puts the first sample at the start of the range and the
        // last at its end: over 0 to 23.9 s they are 0.1 s apart.
        setFrameTime(frame.graph, frame.feed, range.from + range.length() * i / (kPlotSamples - 1));
        plot_.samples.push_back(scalar->getValue());
    }
    setFrameTime(frame.graph, frame.feed, frame.position);  // as the frame left it
}

void PreviewPanel::drawScalar(EditorFrame& frame, Operator& op, ImVec2 area) {
    FloatOperator* scalar = asScalar(&op);
    if (!scalar) return;
    samplePlot(frame, op);
    const TimeRange range = plot_.range;
    std::vector<ImVec2> points;  // x: 0..1 over the range
    // One of the two loops runs: over the even samples, or over the recorded values that fall in
    // the range. A value recorded at 12500 ms in a range of 10 to 20 s gets x = (12.5 - 10) / 10 =
    // 0.25.
    for (int i = 0; plot_.sampled && i < kPlotSamples; ++i)
        points.push_back(
            {static_cast<float>(i) / (kPlotSamples - 1), plot_.samples[static_cast<size_t>(i)]});
    for (auto it = plot_.shown.lower_bound(static_cast<int64_t>(range.from * 1000));
         !plot_.sampled && it != plot_.shown.end() && it->first <= range.to * 1000; ++it)
        points.push_back(
            {static_cast<float>((it->first / 1000.0 - range.from) / range.length()), it->second});
    // What moves as the show plays (the value, the playhead) is drawn last, together: the
    // panels draw again only what changed, and that is then one small stretch of the list.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Channel 0 takes the background and the curve, channel 1 the value and the playhead;
    // ChannelsMerge puts 0 before 1 whatever the order of the calls. A return added between the
    // split and the merge would leave the window's list split.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    // Read after samplePlot, which has put the graph back at the frame's position.
    const float now = scalar->getValue();
    ImGui::Text("%g at %.3f s", now, frame.time);
    draw->ChannelsSetCurrent(0);
    area.y -= ImGui::GetTextLineHeightWithSpacing();
    if (!plot_.sampled) {
        ImGui::TextDisabled("reads a history: the values frames showed");
        area.y -= ImGui::GetTextLineHeightWithSpacing();
    }
    // Starting from the current value gives a scale even when there are no points yet.
    float low = now, high = now;
    for (const ImVec2& p : points) low = std::min(low, p.y), high = std::max(high, p.y);
    // A flat curve would divide by zero below. A constant 3 gets the scale 2.5 to 3.5 and is drawn
    // at mid height.
    if (high - low < 1e-6f) low -= 0.5f, high += 0.5f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(area);
    const ImVec2 end(origin.x + area.x, origin.y + area.y);
    draw->AddRectFilled(origin, end, IM_COL32(22, 24, 30, 255));
    // Window y grows downwards, so low lands on end.y and high on origin.y.
    for (ImVec2& p : points)
        p = ImVec2(origin.x + p.x * area.x, end.y - (p.y - low) / (high - low) * area.y);
    if (points.size() > 1)
        draw->AddPolyline(points.data(), static_cast<int>(points.size()),
                          IM_COL32(120, 200, 255, 255), 0, 1.5f);
    char label[32];
    std::snprintf(label, sizeof label, "%g", high);
    draw->AddText(ImVec2(origin.x + 2, origin.y), IM_COL32(150, 150, 160, 255), label);
    std::snprintf(label, sizeof label, "%g", low);
    draw->AddText(ImVec2(origin.x + 2, end.y - 14), IM_COL32(150, 150, 160, 255), label);
    draw->ChannelsSetCurrent(1);
    const float x =
        origin.x + static_cast<float>((frame.position - range.from) / range.length()) * area.x;
    draw->AddLine(ImVec2(x, origin.y), ImVec2(x, end.y), kPlayheadColour);
    draw->ChannelsMerge();
}

void PreviewPanel::drawArray(Operator& op, ImVec2 area) {
    ArrayOperator* array = asArray(&op);
    if (!array) return;
    if (array->isDirty()) array->process();
    const FloatArray& values = array->getArray();
    ImGui::Text("%d values", values.count());
    area.y -= ImGui::GetTextLineHeightWithSpacing();
    if (values.count() == 0) return;
    // Starting at 0 keeps zero on the scale, since the bars grow from it: values from 2 to 5 give
    // 0 to 5.
    float low = 0, high = 0;
    for (float v : values.elements()) low = std::min(low, v), high = std::max(high, v);
    // An array of zeros gets the scale 0 to 1, with the zero line at the bottom.
    if (high - low < 1e-6f) high = low + 1;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(area);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, ImVec2(origin.x + area.x, origin.y + area.y),
                        IM_COL32(22, 24, 30, 255));
    // One bar a pixel column at most: the largest value of the elements it covers.
    const int columns = std::min(values.count(), static_cast<int32_t>(area.x));
    const float zeroY = origin.y + area.y - (0 - low) / (high - low) * area.y;
    for (int c = 0; c < columns; ++c) {
        // The elements are shared out without gaps or overlaps. With 1000 values in 300 columns,
        // the first three take 0 to 2, 3 to 5 and 6 to 9. There are no more columns than values,
        // so none is empty.
        const int32_t first = c * values.count() / columns,
                      last = (c + 1) * values.count() / columns;
        // Largest means by magnitude, with the sign kept: 1, -4, 3 gives -4, so a dip is not
        // hidden by smaller peaks.
        float v = values[first];
        for (int32_t i = first; i < last; ++i)
            v = std::fabs(values[i]) > std::fabs(v) ? values[i] : v;
        const float x0 = origin.x + area.x * c / columns,
                    x1 = origin.x + area.x * (c + 1) / columns;
        const float y = origin.y + area.y - (v - low) / (high - low) * area.y;
        // A bar leaves a pixel's gap to the next but stays at least one pixel wide. The min and
        // max put the corners in order for values below zero, which hang down from the zero line.
        draw->AddRectFilled(ImVec2(x0, std::min(y, zeroY)),
                            ImVec2(std::max(x1 - 1, x0 + 1), std::max(y, zeroY)),
                            IM_COL32(110, 190, 140, 255));
    }
}

void PreviewPanel::drawSpline(Operator& op, ImVec2 area) {
    SplineOperator* spline = asSpline(&op);
    if (!spline) return;
    if (spline->isDirty()) spline->process();
    constexpr int kPoints = 200;
    std::vector<Vec3> points;
    // The bounds start inside out, so the first point sets both.
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < kPoints; ++i) {
        // Dividing by 199 makes the parameter run from 0 to 1 with both ends included.
        const Vec3 p = spline->evaluate(static_cast<float>(i) / (kPoints - 1));
        points.push_back(p);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Seen along the axis it extends least in.
    const float extent[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
    // Extents of 4, 0 and 2 give flat = 1: x is drawn across, z upwards, and the view is along y.
    // On a tie the first axis wins.
    const int flat = static_cast<int>(std::min_element(extent, extent + 3) - extent);
    const int u = flat == 0 ? 1 : 0, v = flat == 2 ? 1 : 2;
    auto axis = [](const Vec3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    // One scale serves both directions, so the curve keeps its proportions. The lower limit covers
    // a spline whose points all coincide.
    const float span = std::max({extent[u], extent[v], 1e-6f});
    const float side = std::min(area.x, area.y);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(side, side));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, ImVec2(origin.x + side, origin.y + side),
                        IM_COL32(22, 24, 30, 255));
    std::vector<ImVec2> drawn;
    // The curve keeps a margin of 6 pixels: the lowest point lands 6 from the left or bottom edge,
    // and the longer extent fills side - 12.
    for (const Vec3& p : points)
        drawn.push_back({origin.x + 6 + (axis(p, u) - axis(low, u)) / span * (side - 12),
                         origin.y + side - 6 - (axis(p, v) - axis(low, v)) / span * (side - 12)});
    draw->AddPolyline(drawn.data(), static_cast<int>(drawn.size()), IM_COL32(230, 190, 110, 255), 0,
                      1.5f);
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    ImGui::Text("seen along %s", kAxes[flat]);
}

}  // namespace qf::editor
