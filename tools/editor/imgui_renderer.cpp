/*
 * Draws ImGui's draw lists with fixed-function OpenGL, repainting only the parts of the window
 * that changed. render() has damageOf() compare each list with the copy kept in drawn_, adds the
 * damage of the last drawn frame, and cuts the sum into rectangles that do not overlap. Each
 * command is then drawn once per cut under a scissor, split by runsOf() into stretches of
 * triangles that need the same texture and blend state, which drawRuns() submits. The copies in
 * drawn_ and lastDamage_ carry over between calls, so the frames must come in order and through
 * the same object.
 */
#include "imgui_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "platform/gl_state.h"

namespace qf::editor {

namespace {

// How a run of triangles is drawn: not at all, as flat colour without texture or blending, as flat
// colour blended, or with its texture. Run holds the value as a uint8_t.
enum class Fill : uint8_t { Invisible, Plain, PlainBlended, Textured };

// A rectangle in whole pixels: what a scissor can cut.
struct Pixels {
    // x1 and y1 are exclusive, so x1 - x0 is the width.
    int32_t x0, y0, x1, y1;
};

}  // namespace

// Needs a current ImGui context and a current GL context, since it builds the font atlas and
// uploads it at once.
ImGuiRenderer::ImGuiRenderer(bool keptBackBuffer) : keptBackBuffer_(keptBackBuffer) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GlStateGuard state;
    state.texture2D();
    // The atlas comes as four-byte pixels in rows without gaps, which is what alignment 4 and row
    // length 0 describe.
    state.pixelStore(GL_UNPACK_ALIGNMENT, 4);
    state.pixelStore(GL_UNPACK_ROW_LENGTH, 0);
    gl.GenTextures(1, &font_);
    gl.BindTexture(GL_TEXTURE_2D, font_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The texture ID is the GL name itself; the code below casts it back to GLuint to bind it and
    // to tell the font from pictures.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
    // Each command says where its vertices start: large lists keep 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

ImGuiRenderer::~ImGuiRenderer() {
    if (font_) gl.DeleteTextures(1, &font_);
    // The ImGui context may be gone before the renderer; if it is still there, its atlas must not
    // keep the name of a deleted texture.
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

// [SECTION] Damage: what differs from the frame before

namespace {

using Rect = ImVec4;

// Inside-out rectangles count as empty too, which the results of intersect() and the inverted
// starting boxes rely on.
bool emptyRect(const Rect& r) {
    return r.z <= r.x || r.w <= r.y;
}

Rect unite(const Rect& a, const Rect& b) {
    // An empty side is ignored rather than merged: {0,0,0,0} with {40,50,60,70} gives the second,
    // not a box stretched to the corner.
    if (emptyRect(a)) return b;
    if (emptyRect(b)) return a;
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

Rect intersect(const Rect& a, const Rect& b) {
    // Rectangles that do not meet give an inverted result, for example x 20 and z 10, so callers
    // test it with emptyRect().
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

Rect triangleBox(const ImDrawVert* vertices, const ImDrawIdx* index) {
    // Starts inverted so that the first corner sets all four sides. The result has a pixel to
    // spare: corners from 10.2 to 20.5 give 9 to 22.
    Rect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
        const ImVec2 p = vertices[index[k]].pos;
        r = {std::min(r.x, p.x), std::min(r.y, p.y), std::max(r.z, p.x), std::max(r.w, p.y)};
    }
    // Whatever a pixel the triangle touches.
    return {std::floor(r.x) - 1, std::floor(r.y) - 1, std::ceil(r.z) + 1, std::ceil(r.w) + 1};
}

// What a list draws on: its triangles' boxes within their commands' clip rects (a window's
// first command may clip to the whole screen, for its frame).
Rect listBounds(const ImDrawList& list) {
    Rect r{0, 0, 0, 0};
    for (const ImDrawCmd& c : list.CmdBuffer) {
        const ImDrawVert* vertices = list.VtxBuffer.Data + c.VtxOffset;
        const ImDrawIdx* index = list.IdxBuffer.Data + c.IdxOffset;
        // A command with no elements leaves this box inverted; the intersection is then empty and
        // unite() passes over it.
        Rect drawn{1e30f, 1e30f, -1e30f, -1e30f};
        for (uint32_t i = 0; i < c.ElemCount; ++i) {
            const ImVec2 p = vertices[index[i]].pos;
            drawn = {std::min(drawn.x, p.x), std::min(drawn.y, p.y), std::max(drawn.z, p.x),
                     std::max(drawn.w, p.y)};
        }
        drawn = {std::floor(drawn.x) - 1, std::floor(drawn.y) - 1, std::ceil(drawn.z) + 1,
                 std::ceil(drawn.w) + 1};
        r = unite(r, intersect(drawn, c.ClipRect));
    }
    return r;
}

// The damage as rectangles that do not overlap (a blended pixel must be drawn once): the grid
// of every rectangle's edges, its covered cells joined into runs along rows, and runs of the
// same columns on following rows into one.
std::vector<Pixels> disjoint(const std::vector<Rect>& rects, int32_t width, int32_t height) {
    // Two squares, 0 to 10 and 5 to 15 on both axes, give the edges 0, 5, 10, 15 and come out as
    // three strips: columns 0 to 10 for rows 0 to 5, columns 0 to 15 for rows 5 to 10, columns 5
    // to 15 for rows 10 to 15.
    std::vector<Pixels> in;
    std::vector<int32_t> xs, ys;
    for (const Rect& r : rects) {
        // Rounded outwards so that a partly damaged pixel is redrawn whole, and held to the frame.
        const Pixels p{std::clamp(static_cast<int32_t>(std::floor(r.x)), 0, width),
                       std::clamp(static_cast<int32_t>(std::floor(r.y)), 0, height),
                       std::clamp(static_cast<int32_t>(std::ceil(r.z)), 0, width),
                       std::clamp(static_cast<int32_t>(std::ceil(r.w)), 0, height)};
        if (p.x1 <= p.x0 || p.y1 <= p.y0) continue;
        in.push_back(p);
        xs.insert(xs.end(), {p.x0, p.x1});
        ys.insert(ys.end(), {p.y0, p.y1});
    }
    // With the edges sorted and unique, no rectangle's edge runs through a cell, so a cell is
    // either wholly inside a rectangle or wholly outside it.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<Pixels> out;
    std::vector<size_t> open;  // runs of the row above, by index into out
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<size_t> row;
        for (size_t i = 0; i + 1 < xs.size();) {
            auto covered = [&](size_t c) {
                return std::any_of(in.begin(), in.end(), [&](const Pixels& p) {
                    return p.x0 <= xs[c] && xs[c + 1] <= p.x1 && p.y0 <= ys[j] && ys[j + 1] <= p.y1;
                });
            };
            if (!covered(i)) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end + 1 < xs.size() && covered(end)) ++end;
            const Pixels run{xs[i], ys[j], xs[end], ys[j + 1]};
            // Only a run with the same columns that ends where this one begins is lengthened;
            // another width would make the result something other than a rectangle.
            const auto above = std::find_if(open.begin(), open.end(), [&](size_t k) {
                return out[k].x0 == run.x0 && out[k].x1 == run.x1 && out[k].y1 == run.y0;
            });
            if (above != open.end()) {
                out[*above].y1 = run.y1;
                row.push_back(*above);
            } else {
                out.push_back(run);
                row.push_back(out.size() - 1);
            }
            i = end;
        }
        // A run that was not continued drops out here, so later rows cannot join it across a gap.
        open = std::move(row);
    }
    return out;
}

}  // namespace

namespace {

// Commands that draw alike (the same clip, texture and callback), whatever they draw.
bool compatible(const ImDrawCmd& a, const ImDrawCmd& b) {
    // Element counts and offsets are left out on purpose: a text that grew changes them, and
    // compare() can still narrow that down by vertices.
    return a.ClipRect.x == b.ClipRect.x && a.ClipRect.y == b.ClipRect.y &&
           a.ClipRect.z == b.ClipRect.z && a.ClipRect.w == b.ClipRect.w &&
           a.TextureId == b.TextureId && a.UserCallback == b.UserCallback;
}

bool sameVertex(const ImDrawVert& a, const ImDrawVert& b) {
    return std::memcmp(&a, &b, sizeof(ImDrawVert)) == 0;
}

// The boxes of a list's triangles that use a vertex in [from, to), or a changed picture.
Rect touching(std::span<const ImDrawCmd> commands, const ImDrawVert* vertices,
              const ImDrawIdx* indices, size_t from, size_t to,
              const std::vector<GLuint>& pictures) {
    // from and to count through the whole vertex buffer while indices are relative to their
    // command, hence the added VtxOffset. A triangle of a changed picture counts even though its
    // vertices are the same.
    Rect r{0, 0, 0, 0};
    for (const ImDrawCmd& c : commands) {
        const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(c.TextureId));
        const bool picture = std::find(pictures.begin(), pictures.end(), texture) != pictures.end();
        const ImDrawVert* base = vertices + c.VtxOffset;
        const ImDrawIdx* index = indices + c.IdxOffset;
        for (uint32_t t = 0; t + 2 < c.ElemCount; t += 3) {
            const bool hit = picture || std::any_of(index + t, index + t + 3, [&](ImDrawIdx i) {
                                 const size_t v = c.VtxOffset + i;
                                 return v >= from && v < to;
                             });
            if (hit) r = unite(r, intersect(triangleBox(base, index + t), c.ClipRect));
        }
    }
    return r;
}

}  // namespace

// What differs between a list and the one of the frame before. Lists of the same commands are
// compared vertex by vertex from both ends: what lies between the equal first and last
// vertices is where they differ (a text that grew moves what follows it in the buffer, not on
// the screen), and the damage is the triangles that use those, where they were and where they
// are. Lists whose commands differ are damage wherever either draws.
void ImGuiRenderer::compare(const ImDrawList& list, const Drawn& before,
                            std::vector<Rect>& damage) const {
    const bool sameCommands = static_cast<size_t>(list.CmdBuffer.Size) == before.commands.size() &&
                              std::equal(list.CmdBuffer.begin(), list.CmdBuffer.end(),
                                         before.commands.begin(), compatible);
    if (!sameCommands) {
        // Both places are needed: the old one to uncover what lay under it, the new one to draw
        // the list.
        damage.push_back(unite(before.bounds, listBounds(list)));
        return;
    }
    const size_t n = static_cast<size_t>(list.VtxBuffer.Size), m = before.vertices.size();
    const ImDrawVert* now = list.VtxBuffer.Data;
    const ImDrawVert* was = before.vertices.data();
    size_t first = 0;
    while (first < n && first < m && sameVertex(now[first], was[first])) ++first;
    // The limit of n - first and m - first keeps the equal tail from overlapping the equal head.
    // For A A B becoming A A A B, first is 2 and last stops at 1, leaving the new vertex 2 as the
    // change; without the limit the tail would swallow it.
    size_t last = 0;  // equal vertices at the end
    while (last < n - first && last < m - first && sameVertex(now[n - 1 - last], was[m - 1 - last]))
        ++last;
    const bool sameIndices = static_cast<size_t>(list.IdxBuffer.Size) == before.indices.size() &&
                             std::memcmp(list.IdxBuffer.Data, before.indices.data(),
                                         before.indices.size() * sizeof(ImDrawIdx)) == 0;
    if (n == m && first == n && sameIndices && changedTextures_.empty()) return;
    // Equal vertices joined in another way give no range to search by, so the whole list is
    // damage.
    if (n == m && first == n && !sameIndices) {
        damage.push_back(unite(before.bounds, listBounds(list)));
        return;
    }
    Rect changed = touching({list.CmdBuffer.Data, static_cast<size_t>(list.CmdBuffer.Size)}, now,
                            list.IdxBuffer.Data, first, n - last, changedTextures_);
    // The old triangles are searched without the changed textures: a picture that stayed put is
    // covered by the search above, and one that moved has changed vertices.
    changed =
        unite(changed, touching(before.commands, was, before.indices.data(), first, m - last, {}));
    if (!emptyRect(changed)) damage.push_back(changed);
}

// Not only a query: it replaces drawn_ and the stored size and clears changedTextures_, so it may
// run once per frame only. When the whole frame is due it still records the lists, giving the next
// frame something to compare with.
std::vector<ImGuiRenderer::Rect> ImGuiRenderer::damageOf(const ImDrawData& data, int32_t width,
                                                         int32_t height) {
    std::vector<Rect> damage;
    const bool whole = !keptBackBuffer_ || wholeFrames_ > 0 || width != width_ || height != height_;
    std::map<std::string, Drawn> now;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Keyed by the owner's name, so a window that opens or closes does not shift the others
        // onto the wrong copy; a list without an owner falls back to its position.
        const std::string key = list._OwnerName ? list._OwnerName : std::to_string(n);
        if (!whole) {
            if (const auto it = drawn_.find(key); it != drawn_.end())
                compare(list, it->second, damage);
            else
                damage.push_back(listBounds(list));
        }
        Drawn& d = now[key];
        // Copied because ImGui reuses its buffers for the next frame.
        d.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
        d.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
        d.commands.assign(list.CmdBuffer.begin(), list.CmdBuffer.end());
        d.bounds = listBounds(list);
    }
    // Windows that are gone (a tooltip, a popup) leave what was under them to draw.
    for (const auto& [key, d] : drawn_)
        if (!whole && !now.contains(key)) damage.push_back(d.bounds);
    // Only now, since the search for vanished windows needs the old map.
    drawn_ = std::move(now);
    changedTextures_.clear();
    width_ = width;
    height_ = height;
    if (whole) {
        if (wholeFrames_ > 0) --wholeFrames_;
        return {{0, 0, static_cast<float>(width), static_cast<float>(height)}};
    }
    return damage;
}

// [SECTION] Drawing

bool ImGuiRenderer::render(const ImDrawData& data, int32_t width, int32_t height) {
    pictureMs_ = 0;
    // Returns before the comparison, so the kept lists stay as they were while the window has no
    // area.
    if (width <= 0 || height <= 0) return false;
    const std::vector<Rect> damage = damageOf(data, width, height);
    // Nothing is drawn and lastDamage_ is left alone, so the next frame that does draw still
    // repaints it.
    if (damage.empty()) return false;
    // The back buffer drawn into may be the one before last: both frames' damage.
    std::vector<Rect> region = damage;
    region.insert(region.end(), lastDamage_.begin(), lastDamage_.end());
    // Keeps this frame's own damage, not the region with the previous one added, which would
    // otherwise never shrink.
    lastDamage_ = damage;
    const std::vector<Pixels> cuts = disjoint(region, width, height);

    GlStateGuard state;
    state.attributes(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT | GL_POLYGON_BIT |
                     GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_SCISSOR_BIT);
    state.clientAttributes();
    state.activeTexture();
    gl.ActiveTexture(GL_TEXTURE0);
    state.matrixStacks();  // unit 0's texture matrix among them
    state.viewport();
    state.program();
    state.texture2D();
    // Program 0 selects the fixed-function pipeline, which the client arrays and matrices below
    // are set up for.
    gl.UseProgram(0);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (GLenum off : {GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_COLOR_MATERIAL,
                       GL_ALPHA_TEST, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
        gl.Disable(off);
    gl.Enable(GL_SCISSOR_TEST);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.ShadeModel(GL_SMOOTH);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.Viewport(0, 0, width, height);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    const ImVec2 origin = data.DisplayPos;
    // Bottom and top are swapped so that y grows downwards, as in ImGui's coordinates.
    gl.Ortho(origin.x, origin.x + data.DisplaySize.x, origin.y + data.DisplaySize.y, origin.y, -1.0,
             1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();

    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // ImDrawCallback_ResetRenderState is a marker value and not a function to call. Other
            // callbacks run once per command, however many cuts there are.
            if (command.UserCallback) {
                if (command.UserCallback != ImDrawCallback_ResetRenderState)
                    command.UserCallback(list, &command);
                continue;
            }
            std::vector<Run> runs;
            for (const Pixels& cut : cuts) {
                const Rect clip =
                    intersect({command.ClipRect.x - origin.x, command.ClipRect.y - origin.y,
                               command.ClipRect.z - origin.x, command.ClipRect.w - origin.y},
                              {static_cast<float>(cut.x0), static_cast<float>(cut.y0),
                               static_cast<float>(cut.x1), static_cast<float>(cut.y1)});
                if (emptyRect(clip)) continue;
                // Clip values here are at least 0, so the cast rounds left and top down while ceil
                // rounds the far sides up. In a frame 600 high, top 100 and bottom 150 become a
                // scissor starting at row 450 with height 50.
                const auto left = static_cast<GLint>(clip.x), top = static_cast<GLint>(clip.y);
                const auto right = static_cast<GLint>(std::ceil(clip.z));
                const auto bottom = static_cast<GLint>(std::ceil(clip.w));
                // GL counts rows from the bottom.
                gl.Scissor(left, height - bottom, right - left, bottom - top);
                // Worked out at the first cut the command reaches and shared by the rest; a
                // command outside all cuts is never split.
                if (runs.empty()) runs = runsOf(*list, command);
                drawRuns(*list, command, runs, clip);
            }
        }
    }
    return true;
}

// Splits a command into consecutive triangles of the same fill, without reordering them, because
// later triangles paint over earlier ones. A picture becomes a single run bounded by its clip
// rect.
std::vector<ImGuiRenderer::Run> ImGuiRenderer::runsOf(const ImDrawList& list,
                                                      const ImDrawCmd& command) const {
    const uint32_t triangles = command.ElemCount / 3;
    const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID()));
    if (texture != font_)
        return {{static_cast<uint8_t>(Fill::Textured), 0, triangles, command.ClipRect}};
    const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    // ImGui draws solid shapes with the texture coordinate of one white pixel in the atlas, so a
    // triangle with all corners there shows just its vertex colours and needs no texture.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    auto fillOf = [&](uint32_t triangle) {
        bool opaque = true, invisible = true;
        for (uint32_t k = 0; k < 3; ++k) {
            const ImDrawVert& v = vertices[indices[triangle * 3 + k]];
            if (v.uv.x != white.x || v.uv.y != white.y) return Fill::Textured;
            const uint32_t alpha = v.col >> IM_COL32_A_SHIFT & 0xff;
            // Corners with alpha 255, 255 and 0 are neither opaque nor invisible, so a fading edge
            // gets PlainBlended.
            opaque = opaque && alpha == 0xff;
            invisible = invisible && alpha == 0;
        }
        return invisible ? Fill::Invisible : opaque ? Fill::Plain : Fill::PlainBlended;
    };
    std::vector<Run> runs;
    // Fills of Plain, Plain, Textured, Textured, Plain give runs starting at 0, 2 and 4 with 2, 2
    // and 1 triangles. Invisible triangles end a run but add none.
    for (uint32_t first = 0; first < triangles;) {
        const Fill fill = fillOf(first);
        Rect bounds = triangleBox(vertices, indices + first * 3);
        uint32_t end = first + 1;
        for (; end < triangles && fillOf(end) == fill; ++end)
            bounds = unite(bounds, triangleBox(vertices, indices + end * 3));
        if (fill != Fill::Invisible)
            runs.push_back({static_cast<uint8_t>(fill), first, end - first, bounds});
        first = end;
    }
    // An empty result would read as not yet worked out in render() and be made again for each cut;
    // this run of no triangles prevents that.
    if (runs.empty()) runs.push_back({static_cast<uint8_t>(Fill::Invisible), 0, 0, {}});
    return runs;
}

// Expects the scissor to be set to the cut already; the cut passed in serves only to leave out
// runs and triangles that miss it.
void ImGuiRenderer::drawRuns(const ImDrawList& list, const ImDrawCmd& command,
                             const std::vector<Run>& runs, const Rect& cut) const {
    const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID()));
    // The command's vertex offset goes into the array pointers, so its indices can be used as they
    // are.
    const auto* bytes = reinterpret_cast<const char*>(list.VtxBuffer.Data + command.VtxOffset);
    gl.VertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), bytes + offsetof(ImDrawVert, pos));
    gl.TexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), bytes + offsetof(ImDrawVert, uv));
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert), bytes + offsetof(ImDrawVert, col));
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    const bool picture = texture != font_;
    for (const Run& run : runs) {
        const auto fill = static_cast<Fill>(run.fill);
        if (fill == Fill::Invisible || emptyRect(intersect(run.bounds, cut))) continue;
        if (fill == Fill::Textured)
            gl.Enable(GL_TEXTURE_2D);
        else
            gl.Disable(GL_TEXTURE_2D);
        // Pictures are drawn without blending, so they replace what is under them whatever their
        // alpha says.
        if (fill == Fill::Plain || picture)
            gl.Disable(GL_BLEND);
        else
            gl.Enable(GL_BLEND);
        const Rect inside = intersect(run.bounds, cut);
        const bool whole = inside.x == run.bounds.x && inside.y == run.bounds.y &&
                           inside.z == run.bounds.z && inside.w == run.bounds.w;
        // Finishing before the clock starts keeps earlier drawing out of the figure, and finishing
        // after waits for the picture itself. The times add up over pictures and cuts until
        // render() resets them.
        if (picture && measuring_) {
            gl.Finish();
            const auto start = std::chrono::steady_clock::now();
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 3), indexType,
                            indices + run.first * 3);
            gl.Finish();
            pictureMs_ +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            continue;
        }
        // A run wholly inside the cut needs no filtering and goes out with the list's own indices.
        if (whole) {
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 3), indexType,
                            indices + run.first * 3);
            continue;
        }
        // Only the triangles that reach into the cut: the rasteriser sets up every triangle it
        // is given, whatever the scissor leaves of it.
        const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
        // A member, so its memory is reused from run to run. That works because DrawElements has
        // read indices in client memory by the time it returns.
        std::vector<ImDrawIdx>& some = scratch_;
        some.clear();
        // Triangles are kept in their order, so overlapping ones blend the same as in a full draw.
        for (uint32_t t = run.first; t < run.first + run.count; ++t) {
            const ImDrawIdx* triangle = indices + t * 3;
            if (!emptyRect(intersect(triangleBox(vertices, triangle), cut)))
                some.insert(some.end(), triangle, triangle + 3);
        }
        if (!some.empty())
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(some.size()), indexType,
                            some.data());
    }
}

}  // namespace qf::editor
