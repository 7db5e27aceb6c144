/*
 * Draws a node graph in an ImGui panel and lets the user pan, zoom, search and select in it. Once
 * per call draw() remakes edges_ and layout_ if the document's revision has changed, marks what
 * the active clips reach, shows the find row, places the view, handles the mouse, then draws edges
 * with the boxes over them. The steps share pan_, in layout units, and zoom_, in pixels per layout
 * unit: toScreen() converts one way and boxAt() the other. Items count from 1, which leaves 0 free
 * to mean no item.
 */
#include "graph_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/graph.h"
#include "core/timeline_clip.h"

namespace qf::editor {

namespace {

using Layout = GraphLayout;

// The return after the switch gives grey to a value that matches no case.
ImU32 familyColour(Family family) {
    switch (family) {
        case Family::Scalar:
            return IM_COL32(70, 110, 160, 255);
        case Family::Array:
            return IM_COL32(70, 140, 140, 255);
        case Family::Bitmap:
            return IM_COL32(150, 100, 60, 255);
        case Family::Mesh:
            return IM_COL32(110, 140, 70, 255);
        case Family::Spline:
            return IM_COL32(140, 120, 60, 255);
        case Family::Scene:
            return IM_COL32(120, 80, 150, 255);
        case Family::Render:
            return IM_COL32(160, 70, 90, 255);
    }
    return IM_COL32(100, 100, 100, 255);
}

// Opaque: a blended line costs a software rasteriser more than a plain one.
ImU32 edgeColour(uint8_t kind) {
    // Indexed by EdgeKind, so the order must follow that enum: Input grey, CrossLink orange,
    // ParameterLink blue. The index is not checked; a new kind needs an entry here.
    constexpr ImU32 colours[] = {IM_COL32(110, 112, 122, 255), IM_COL32(190, 125, 55, 255),
                                 IM_COL32(75, 130, 195, 255)};
    return colours[kind];
}

}  // namespace

// Gathers edges in a fixed order (cross links, wired inputs, parameter links) and compares them
// with the stored ones, so an edit that only changes values keeps the layout and the boxes stay
// where they were.
void GraphPanel::rebuild(const EditorDocument& document) {
    document_ = &document;
    const authoring::StreamGraph& graph = document.model().main;
    std::vector<Edge> edges;
    std::set<size_t> crossAt;
    for (const auto& link : graph.crossLinks) {
        edges.push_back({link.consumer, link.producer, EdgeKind::CrossLink});
        // Remembers where each cross link sits, so that the same input is not added again below as
        // a plain Input edge.
        crossAt.insert(link.at);
    }
    const auto inputs = authoring::wiredInputs(graph);
    for (size_t c = 1; c < inputs.size(); ++c)
        for (const auto& input : inputs[c])
            if (!crossAt.contains(input.at))
                edges.push_back({static_cast<int32_t>(c), input.item, EdgeKind::Input});
    for (const auto& node : graph.nodes)
        for (const auto& field : node.fields)
            if (const auto* p = std::get_if<authoring::StreamParameter>(&field.value))
                if (p->mode == kLinked && p->link > 0)
                    edges.push_back({node.item, p->link, EdgeKind::ParameterLink});
    const auto count = static_cast<int32_t>(graph.nodes.size());
    const auto same = [](const Edge& a, const Edge& b) {
        return a.consumer == b.consumer && a.producer == b.producer && a.kind == b.kind;
    };
    // The four-iterator form of std::equal also compares lengths. The order of edges counts too,
    // so the same edges gathered in another order cause a new layout.
    if (count == nodeCount_ &&
        std::equal(edges.begin(), edges.end(), edges_.begin(), edges_.end(), same))
        return;  // values changed, not the shape: the layout stands
    edges_ = std::move(edges);
    nodeCount_ = count;
    std::vector<GraphEdge> plain;
    plain.reserve(edges_.size());
    for (const Edge& e : edges_) plain.push_back({e.consumer, e.producer});
    layout_ = layoutGraph(count, plain);
    // No longer matches a real revision, so findOnScreen() works its marks out again from the new
    // edges and node count.
    onScreenFor_ = ~uint64_t{0};
}

// Walks from the operators of the active clips back along the edges, marking each item reached.
// The result stands until the graph's revision or the set of active clips changes, so a playhead
// moving within the same clips costs only the comparison.
void GraphPanel::findOnScreen(const EditorFrame& frame) {
    const std::vector<const TimelineClip*> clips =
        activeClips(frame.graph.context.timeline(), frame.time);
    std::vector<const void*> key(clips.begin(), clips.end());
    if (onScreenFor_ == frame.graphRevision && key == activeClips_) return;
    // The map from operator to item depends on the graph alone; a mere change of clips reuses it.
    if (onScreenFor_ != frame.graphRevision) {
        items_.clear();
        for (size_t i = 1; i < frame.graph.items.size(); ++i)
            items_[frame.graph.items[i]] = static_cast<int32_t>(i);
    }
    onScreenFor_ = frame.graphRevision;
    activeClips_ = std::move(key);
    std::vector<std::vector<int32_t>> producers(static_cast<size_t>(nodeCount_) + 1);
    for (const Edge& e : edges_)
        if (e.consumer <= nodeCount_ && e.producer <= nodeCount_)
            producers[static_cast<size_t>(e.consumer)].push_back(e.producer);
    onScreen_.assign(static_cast<size_t>(nodeCount_) + 1, 0);
    std::vector<int32_t> todo;
    for (const TimelineClip* clip : clips)
        if (const auto it = items_.find(clip->op()); it != items_.end()) todo.push_back(it->second);
    // A depth-first walk where onScreen_ is also the visited mark. If 5 reads 3 and 4 and both
    // read 2, then 2 is pushed twice but expanded once; a cycle ends the same way.
    while (!todo.empty()) {
        const int32_t n = todo.back();
        todo.pop_back();
        if (n < 1 || n > nodeCount_ || onScreen_[static_cast<size_t>(n)]) continue;
        onScreen_[static_cast<size_t>(n)] = 1;
        for (int32_t p : producers[static_cast<size_t>(n)]) todo.push_back(p);
    }
}

void GraphPanel::draw(EditorFrame& frame) {
    if (builtFor_ != frame.documentRevision) {
        rebuild(frame.document);
        builtFor_ = frame.documentRevision;
    }
    // Must follow rebuild(), whose edges_ and nodeCount_ it reads.
    findOnScreen(frame);
    drawFind(frame);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // What the find row leaves of the panel.
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // ImGui does not accept an invisible button of zero size, so a squeezed panel still gets 50 by
    // 50 pixels.
    const ImVec2 size(std::max(available.x, 50.0f), std::max(available.y, 50.0f));
    size_ = size;
    // centreOn() sets framed_ only for an item that has a place; otherwise the default view below
    // applies.
    if (!framed_ && frame.selected) centreOn(frame.selected, size);
    // The view's right edge lands 20 units past the drawing: with a width of 2000, a panel of 700
    // pixels and zoom 0.7, the view spans 1000 units and pan_.x becomes 1020.
    if (!framed_) {
        // The roots, on the right, at the top.
        pan_ = ImVec2(layout_.width - size.x / zoom_ + 20, -20);
        framed_ = true;
    }
    // Follows a selection made elsewhere, but only when it changes and is out of view, so the user
    // can pan away from the selected box and a click on a visible box moves nothing.
    if (frame.selected != lastSelected_) {
        if (frame.selected && !inView(frame.selected, size)) centreOn(frame.selected, size);
        lastSelected_ = frame.selected;
    }
    ImGui::InvisibleButton("##graph", size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    frame.landmarks.markItem("graph");
    // The IsItem... calls inside refer to the last ImGui item, so this has to come after the
    // button and before another item.
    handleMouse(frame, origin);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    drawEdges(draw, origin, size);
    drawBoxes(draw, frame, origin, size);
    draw->PopClipRect();
}

// Runs before this frame's panel size is known, so centring uses size_ from the previous draw.
void GraphPanel::drawFind(EditorFrame& frame) {
    ImGui::SetNextItemWidth(180);
    const bool entered = ImGui::InputTextWithHint(
        "##find", "find a node by name", find_, sizeof find_, ImGuiInputTextFlags_EnterReturnsTrue);
    frame.landmarks.markItem("graph find");
    const std::string wanted = find_;
    if (wanted.empty()) return;
    // The first few names holding what was typed, offered beside the box.
    int shown = 0;
    int32_t first = 0;
    // A plain, case-sensitive substring search in item order that stops after six matches; Enter
    // takes the first of them.
    for (int32_t item = 1; item <= nodeCount_ && shown < 6; ++item) {
        const std::string& name = frame.document.nameOf(item);
        if (name.find(wanted) == std::string::npos) continue;
        if (!first) first = item;
        ImGui::SameLine();
        // The item number after ## is not displayed but keeps the button IDs apart when nodes
        // share a name.
        if (ImGui::SmallButton((name + "##find" + std::to_string(item)).c_str())) {
            frame.control.select(item);
            centreOn(item, size_);
        }
        ++shown;
    }
    if (entered && first) {
        frame.control.select(first);
        centreOn(first, size_);
    }
}

// A box partly in view counts as in view. An item without a place also yields true, which keeps
// draw() from trying to centre on it.
bool GraphPanel::inView(int32_t item, ImVec2 size) const {
    if (item < 1 || item >= static_cast<int32_t>(layout_.places.size())) return true;
    const auto& p = layout_.places[static_cast<size_t>(item)];
    return p.x + Layout::kBoxWidth > pan_.x && p.x < pan_.x + size.x / zoom_ &&
           p.y + Layout::kBoxHeight > pan_.y && p.y < pan_.y + size.y / zoom_;
}

void GraphPanel::centreOn(int32_t item, ImVec2 size) {
    if (item < 1 || item >= static_cast<int32_t>(layout_.places.size())) return;
    const auto& p = layout_.places[static_cast<size_t>(item)];
    pan_ = ImVec2(p.x + Layout::kBoxWidth / 2 - size.x / zoom_ / 2,
                  p.y + Layout::kBoxHeight / 2 - size.y / zoom_ / 2);
    framed_ = true;
}

// Undoes toScreen() and returns the first box holding the point, or 0 when there is none.
int32_t GraphPanel::boxAt(ImVec2 origin, ImVec2 at) const {
    const float x = (at.x - origin.x) / zoom_ + pan_.x;
    const float y = (at.y - origin.y) / zoom_ + pan_.y;
    for (int32_t n = 1; n < static_cast<int32_t>(layout_.places.size()); ++n) {
        const auto& p = layout_.places[static_cast<size_t>(n)];
        if (x >= p.x && x < p.x + Layout::kBoxWidth && y >= p.y && y < p.y + Layout::kBoxHeight)
            return n;
    }
    return 0;
}

void GraphPanel::handleMouse(EditorFrame& frame, ImVec2 origin) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered() && io.MouseWheel != 0) {
        // The layout point under the mouse, taken before the zoom changes; pan_ is then solved so
        // that it stays there. With the mouse 161 pixels from the left, zoom 0.7 to 0.805 turns
        // 230 units into 200, so pan_.x grows by 30.
        const ImVec2 mouse((io.MousePos.x - origin.x) / zoom_ + pan_.x,
                           (io.MousePos.y - origin.y) / zoom_ + pan_.y);
        zoom_ = std::clamp(zoom_ * std::pow(1.15f, io.MouseWheel), 0.05f, 3.0f);
        pan_ = ImVec2(mouse.x - (io.MousePos.x - origin.x) / zoom_,
                      mouse.y - (io.MousePos.y - origin.y) / zoom_);
    }
    // dragged_ is cleared on press and set once the mouse has moved 3 pixels, so the release that
    // ends a pan does not select a box.
    if (ImGui::IsItemActivated()) dragged_ = false;
    if (ImGui::IsItemActive() && (ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3) ||
                                  ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 3))) {
        pan_ = ImVec2(pan_.x - io.MouseDelta.x / zoom_, pan_.y - io.MouseDelta.y / zoom_);
        dragged_ = true;
    }
    if (ImGui::IsItemDeactivated() && !dragged_) {
        if (const int32_t item = boxAt(origin, io.MousePos)) frame.control.select(item);
    }
}

void GraphPanel::drawEdges(ImDrawList* draw, ImVec2 origin, ImVec2 size) const {
    const float left = pan_.x, top = pan_.y;
    const float right = pan_.x + size.x / zoom_, bottom = pan_.y + size.y / zoom_;
    // Far out, a curve can hardly be told from a line, so the cheaper line is used.
    const bool curved = zoom_ > 0.3f;
    for (const Edge& e : edges_) {
        if (e.consumer > nodeCount_ || e.producer > nodeCount_) continue;
        const auto& c = layout_.places[static_cast<size_t>(e.consumer)];
        const auto& p = layout_.places[static_cast<size_t>(e.producer)];
        // Out of the producer's right side into the consumer's left.
        const float x0 = p.x + Layout::kBoxWidth, y0 = p.y + Layout::kBoxHeight / 2;
        const float x1 = c.x, y1 = c.y + Layout::kBoxHeight / 2;
        if (std::max(x0, x1) < left || std::min(x0, x1) > right || std::max(y0, y1) < top ||
            std::min(y0, y1) > bottom)
            continue;
        const ImVec2 a = toScreen(origin, x0, y0), b = toScreen(origin, x1, y1);
        const ImU32 colour = edgeColour(static_cast<uint8_t>(e.kind));
        if (curved) {
            // Measured in pixels: ends 200 apart bend by 80, ends 50 apart by the minimum of 30,
            // which also makes an edge running backwards leave and arrive sideways.
            const float bend = std::max(30.0f, std::fabs(b.x - a.x) * 0.4f);
            // Few segments: each is two triangles to set up, on screen or not.
            draw->AddBezierCubic(a, ImVec2(a.x + bend, a.y), ImVec2(b.x - bend, b.y), b, colour,
                                 1.0f, zoom_ > 1.0f ? 10 : 6);
        } else {
            draw->AddLine(a, b, colour);
        }
        if (zoom_ > 0.4f) {
            const float s = 5 * zoom_;
            draw->AddTriangleFilled(b, ImVec2(b.x - s, b.y - s / 2), ImVec2(b.x - s, b.y + s / 2),
                                    colour);
        }
    }
}

void GraphPanel::drawBoxes(ImDrawList* draw, EditorFrame& frame, ImVec2 origin, ImVec2 size) {
    const auto& nodes = frame.document.model().main.nodes;
    const bool text = zoom_ > 0.45f;
    // Item n is nodes[n - 1] but places[n], since entry 0 of the places is unused.
    for (int32_t n = 1; n <= nodeCount_ && n <= static_cast<int32_t>(nodes.size()); ++n) {
        if (!inView(n, size)) continue;
        const auto& p = layout_.places[static_cast<size_t>(n)];
        const ImVec2 min = toScreen(origin, p.x, p.y);
        const ImVec2 max = toScreen(origin, p.x + Layout::kBoxWidth, p.y + Layout::kBoxHeight);
        const ClassSchema& schema = *nodes[static_cast<size_t>(n - 1)].schema;
        draw->AddRectFilled(min, max, IM_COL32(38, 40, 48, 255), 4 * zoom_);
        draw->AddRectFilled(min, ImVec2(min.x + 5 * zoom_, max.y), familyColour(schema.family));
        if (static_cast<size_t>(n) < onScreen_.size() && onScreen_[static_cast<size_t>(n)])
            draw->AddRectFilled(ImVec2(max.x - 7 * zoom_, min.y), max, IM_COL32(80, 210, 110, 255));
        const bool selected = n == frame.selected;
        draw->AddRect(min, max, selected ? kSelectionColour : IM_COL32(70, 74, 86, 255), 4 * zoom_,
                      0, selected ? 2.5f : 1.0f);
        const std::string& name = frame.document.nameOf(n);
        // The text keeps its font size while the box scales, so it is clipped to the box and left
        // out at small zooms.
        if (text) {
            draw->PushClipRect(min, max, true);
            draw->AddText(ImVec2(min.x + 9 * zoom_, min.y + 2 * zoom_),
                          IM_COL32(160, 160, 170, 255), schema.name);
            if (!name.empty())
                draw->AddText(ImVec2(min.x + 9 * zoom_, min.y + 17 * zoom_),
                              IM_COL32(235, 235, 240, 255), name.c_str());
            draw->PopClipRect();
        }
        if (frame.landmarks.enabled)
            frame.landmarks.mark("graph:" + (name.empty() ? "#" + std::to_string(n) : name), min,
                                 max);
    }
}

}  // namespace qf::editor
