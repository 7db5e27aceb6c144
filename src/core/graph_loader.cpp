#include "core/graph_loader.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/local_time.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/stream_format.h"
#include "core/stream_records.h"
#include "core/timeline_clip.h"

// [SECTION] Construction and the loading-screen graph
// [SECTION] Tree, cross links and link phase
// [SECTION] Graph shape checks
// [SECTION] Timeline and bindings
// [SECTION] Precalculation and progress

namespace qf {

namespace {

std::string itemName(const Operator* op, int32_t item) {
    const ClassSchema* schema = findClass(op->getType());
    return "item " + std::to_string(item) + " (" + (schema ? schema->name : "?") + ")";
}

}  // namespace

// [SECTION] Construction and the loading-screen graph

GraphLoader::GraphLoader(std::span<const uint8_t> stream, const DisplaySettings& settings,
                         ProgressHook progressHook)
    : graph_(std::make_unique<Graph>()),
      in_(stream, graph_->arena),
      settings_(settings),
      progressHook_(std::move(progressHook)) {
    graph_->context.setScreenSize(settings.width, settings.height);
    if (in_.peekInt32() != kPreambleMarker) return;
    in_.readInt32("the loading-screen marker");
    PtrList& listeners = graph_->context.timeListeners();
    const int32_t listenersBefore = listeners.count();
    readTree();
    wireGraph();
    graph_->stats.preambleNodes = itemCount_;
    if (!graph_->roots.empty()) graph_->loadingOperator = graph_->roots.front();
    // The loading screen drives its own time listeners; the main graph starts with none of them.
    while (listeners.count() > listenersBefore) {
        graph_->loadingDrivers.push_back(listeners.pointerAt<Operator>(listenersBefore));
        listeners.remove(listenersBefore);
    }
    graph_->roots.clear();
    graph_->items.assign(1, nullptr);
    graph_->itemOffsets.assign(1, 0);
    itemCount_ = 0;
    addedEdges_.clear();
}

GraphLoader::~GraphLoader() = default;

Operator* GraphLoader::get(int32_t item) const {
    return graph_->item(item);
}

void GraphLoader::connectLinked(Operator* consumer, Operator* producer, size_t offset,
                                const char* role) const {
    consumer->connect(producer);
    addedEdges_.push_back({consumer, producer, offset, role, 0, 0});
}

void GraphLoader::load() {
    readStream();
    precalculate();
}

void GraphLoader::readStream() {
    progress();
    const size_t lengthAt = in_.offset();
    bytesTotal_ = in_.readInt32("the length field");
    const size_t actual = in_.size() - lengthAt;
    if (bytesTotal_ < 4 || static_cast<size_t>(bytesTotal_) != actual) {
        in_.fail(lengthAt, "the length field says " + std::to_string(bytesTotal_) +
                               " bytes, but the stream has " + std::to_string(actual) +
                               " bytes from that field on");
    }
    graph_->stats.lengthField = bytesTotal_;
    loading_ = true;
    finished_ = false;
    precalculating_ = false;
    readTree();
    progress();
    wireGraph();
    progress();
    readTimeline();
    readBindings();
    progress();
    graph_->stats.bytesRead = static_cast<int64_t>(in_.offset());
    graph_->stats.curves = in_.curveCount;
    if (in_.remaining() != 0) {
        in_.failHere(std::to_string(in_.remaining()) + " bytes follow the bindings section");
    }
}

// [SECTION] Tree, cross links and link phase

void GraphLoader::readTree() {
    struct Level {
        Operator* parent;
        int32_t left;  // nodes of this level still to read
    };
    // Each node takes at least 8 bytes: its type id and its children's count.
    auto readCount = [&](const char* what) {
        const size_t at = in_.offset();
        const int32_t n = in_.readInt32(what);
        if (n > 0 && static_cast<size_t>(n) > in_.remaining() / 8) {
            in_.fail(at,
                     "a tree count of " + std::to_string(n) + " runs past the end of the stream");
        }
        return n;
    };
    // An explicit stack instead of recursion: a user's tree may nest thousands of levels.
    std::vector<Level> levels;
    const int32_t top = readCount("the tree's node count");
    if (top < 1) return;
    levels.push_back({nullptr, top});
    while (!levels.empty()) {
        if (levels.back().left == 0) {
            levels.pop_back();
            continue;
        }
        --levels.back().left;
        Operator* parent = levels.back().parent;
        const size_t typeAt = in_.offset();
        if (itemCount_ >= kMaxNodes) {
            in_.fail(typeAt, "more than " + std::to_string(kMaxNodes) + " nodes");
        }
        const int32_t typeId = in_.readInt32("a node's type id");
        std::unique_ptr<Operator> created = createOperator(typeId);
        if (!created) {
            in_.fail(typeAt, "unknown type id " + std::to_string(typeId) +
                                 " (known: " + std::to_string(kFirstTypeId) + " to " +
                                 std::to_string(kLastTypeId) + ")");
        }
        Operator* node = graph_->arena.adopt(std::move(created));
        ++itemCount_;
        graph_->items.push_back(node);
        graph_->itemOffsets.push_back(typeAt);
        node->load(in_);
        if (parent) {
            parent->connect(node);
        } else {
            progress();
            graph_->roots.push_back(node);
        }
        const int32_t children = readCount("a node's child count");
        if (children > 0) levels.push_back({node, children});
    }
}

void GraphLoader::wireGraph() {
    // A fault found while wiring is reported only if no earlier edge closed a cycle, as if
    // every edge had been checked when it was added.
    try {
        applyCrossLinks();
        progress();
        runLinkPhase();
    } catch (const StreamError&) {
        refuseCycles();
        throw;
    }
    refuseCycles();
    checkGraphShape(1);
}

void GraphLoader::applyCrossLinks() {
    const size_t countAt = in_.offset();
    const int32_t n = in_.readInt32("the cross-link count");
    if (n == 0) return;
    if (n < 0 || static_cast<size_t>(n) > in_.remaining() / 12) {
        in_.fail(countAt, "a cross-link count of " + std::to_string(n) +
                              (n < 0 ? " is negative" : " runs past the end of the stream"));
    }
    for (int32_t i = 0; i < n; ++i) {
        const size_t recordAt = in_.offset();
        const int32_t consumerItem = in_.readInt32("a cross link's consumer");
        const int32_t producerItem = in_.readInt32("a cross link's producer");
        const size_t positionAt = in_.offset();
        const int32_t position = in_.readInt32("a cross link's input position");
        Operator* consumer = resolve(consumerItem, recordAt, "a cross link's consumer");
        Operator* producer = resolve(producerItem, recordAt + 4, "a cross link's producer");
        if (position < 0) {
            in_.fail(positionAt,
                     "a cross link's input position " + std::to_string(position) + " is negative");
        }
        // A position past the current inputs appends. Cycles are looked for once, over the
        // finished graph.
        consumer->insertInput(producer, std::min(position, consumer->inputCount()));
        addedEdges_.push_back({consumer, producer, recordAt, nullptr, consumerItem, producerItem});
        ++graph_->stats.crossLinks;
    }
}

void GraphLoader::runLinkPhase() {
    for (int32_t i = 0; i <= itemCount_; ++i) {
        if (Operator* op = get(i)) op->link(*this);
    }
}

// [SECTION] Graph shape checks

namespace {

// The edges that must form no cycle: from each operator to its inputs, its parameters and the
// adapter whose inputs it reads. Every operator reachable from the arena along them is
// numbered; edges are kept in compressed rows.
struct DependencyGraph {
    std::vector<const Operator*> ops;
    std::unordered_map<const Operator*, int32_t> index;
    std::vector<size_t> rowStart;  // edges of op i: targets[rowStart[i] .. rowStart[i + 1])
    std::vector<int32_t> targets;

    explicit DependencyGraph(const OperatorArena& arena) {
        ops.reserve(arena.operators().size() * 2);
        index.reserve(arena.operators().size() * 2);
        for (const auto& owned : arena.operators()) number(owned.get());
        for (size_t i = 0; i < ops.size(); ++i) {
            rowStart.push_back(targets.size());
            const Operator* op = ops[i];
            for (const Operator* in : op->inputs()) {
                if (in) targets.push_back(number(in));
            }
            for (int32_t p = 0; p < op->parameterCount(); ++p) {
                if (const Operator* param = op->parameter(p)) targets.push_back(number(param));
            }
            if (const Operator* owner = op->readsInputsOf()) targets.push_back(number(owner));
        }
        rowStart.push_back(targets.size());
    }

    int32_t number(const Operator* op) {
        const auto [it, fresh] = index.try_emplace(op, static_cast<int32_t>(ops.size()));
        if (fresh) ops.push_back(op);
        return it->second;
    }

    // Consumers before the operators they read, using only the edges whose label is below
    // limit (labels: -1 for edges of the tree and of parameter ownership). Returns false when
    // a cycle leaves operators unordered.
    bool order(const std::vector<int32_t>* labels, int32_t limit,
               std::vector<int32_t>& sorted) const {
        auto allowed = [&](size_t e) { return !labels || (*labels)[e] < limit; };
        std::vector<int32_t> waiting(ops.size(), 0);
        for (size_t e = 0; e < targets.size(); ++e) {
            if (allowed(e)) ++waiting[static_cast<size_t>(targets[e])];
        }
        sorted.clear();
        for (size_t i = 0; i < ops.size(); ++i) {
            if (waiting[i] == 0) sorted.push_back(static_cast<int32_t>(i));
        }
        for (size_t next = 0; next < sorted.size(); ++next) {
            const auto i = static_cast<size_t>(sorted[next]);
            for (size_t e = rowStart[i]; e < rowStart[i + 1]; ++e) {
                if (allowed(e) && --waiting[static_cast<size_t>(targets[e])] == 0) {
                    sorted.push_back(targets[e]);
                }
            }
        }
        return sorted.size() == ops.size();
    }
};

}  // namespace

void GraphLoader::refuseCycles() {
    DependencyGraph deps(graph_->arena);
    std::vector<int32_t> sorted;
    if (deps.order(nullptr, 0, sorted)) return;
    // Some added edge closed a cycle: label each with its rank and find the first one whose
    // addition leaves the graph cyclic (cycles only grow as edges are added).
    std::vector<int32_t> labels(deps.targets.size(), -1);
    std::unordered_map<int64_t, std::vector<size_t>> unlabelled;  // (consumer, producer) -> edges
    auto pairKey = [](int32_t from, int32_t to) {
        return static_cast<int64_t>(from) << 32 | static_cast<uint32_t>(to);
    };
    for (size_t i = 0; i < deps.ops.size(); ++i) {
        // A row starts with the operator's inputs, the only edges that links add.
        const auto& inputs = deps.ops[i]->inputs();
        const auto count = static_cast<size_t>(
            std::count_if(inputs.begin(), inputs.end(), [](const Operator* in) { return in; }));
        for (size_t e = deps.rowStart[i]; e < deps.rowStart[i] + count; ++e) {
            unlabelled[pairKey(static_cast<int32_t>(i), deps.targets[e])].push_back(e);
        }
    }
    for (size_t k = 0; k < addedEdges_.size(); ++k) {
        const AddedEdge& edge = addedEdges_[k];
        auto it =
            unlabelled.find(pairKey(deps.index.at(edge.consumer), deps.index.at(edge.producer)));
        if (it == unlabelled.end() || it->second.empty()) continue;
        labels[it->second.back()] = static_cast<int32_t>(k);
        it->second.pop_back();
    }
    auto cyclic = [&](size_t withEdges) {
        return !deps.order(&labels, static_cast<int32_t>(withEdges), sorted);
    };
    if (cyclic(0)) in_.fail(graph_->itemOffsets.back(), "the graph is cyclic");
    size_t acyclic = 0;
    size_t closing = addedEdges_.size();  // the first edge count that leaves a cycle
    while (closing - acyclic > 1) {
        const size_t mid = acyclic + (closing - acyclic) / 2;
        (cyclic(mid) ? closing : acyclic) = mid;
    }
    const AddedEdge& edge = addedEdges_[closing - 1];
    if (!edge.role) {
        in_.fail(edge.offset, "the cross link from item " + std::to_string(edge.producerItem) +
                                  " into item " + std::to_string(edge.consumerItem) +
                                  " makes the graph cyclic");
    }
    in_.fail(edge.offset, std::string(edge.role) + " makes the graph cyclic");
}

int64_t GraphLoader::waveOf(const Operator* root) {
    if (auto it = waves_.find(root); it != waves_.end()) return it->second;
    // Bottom-up with an explicit stack; the graph is known to be acyclic here.
    std::vector<std::pair<const Operator*, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [op, expanded] = stack.back();
        stack.pop_back();
        if (waves_.count(op)) continue;
        if (!expanded) {
            stack.push_back({op, true});
            for (const Operator* next : op->invalidationTargets()) {
                if (next && !waves_.count(next)) stack.push_back({next, false});
            }
            continue;
        }
        int64_t wave = 1;
        for (const Operator* next : op->invalidationTargets()) {
            if (next) wave = std::min(wave + waves_.at(next), kMaxInvalidationWave + 1);
        }
        waves_.emplace(op, wave);
    }
    return waves_.at(root);
}

GraphLoader::UpstreamWalk GraphLoader::upstreamWalkOf(const Operator* root) {
    if (auto it = walks_.find(root); it != walks_.end()) return it->second;
    auto forEachSource = [](const Operator* op, auto&& visit) {
        for (int32_t i = 0; i < op->parameterCount(); ++i) {
            if (const Operator* p = op->parameter(i)) visit(p);
        }
        for (const Operator* in : op->inputs()) {
            if (in) visit(in);
        }
    };
    std::vector<std::pair<const Operator*, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [op, expanded] = stack.back();
        stack.pop_back();
        if (walks_.count(op)) continue;
        if (!expanded) {
            stack.push_back({op, true});
            forEachSource(op, [&](const Operator* next) {
                if (!walks_.count(next)) stack.push_back({next, false});
            });
            continue;
        }
        UpstreamWalk walk{1, 0, 0};
        if (dynamic_cast<const LocalTime*>(op)) walk = {1, 1, waveOf(op)};
        forEachSource(op, [&](const Operator* next) {
            const UpstreamWalk& w = walks_.at(next);
            walk.visits = std::min(walk.visits + w.visits, kMaxTimelineVisits + 1);
            walk.localTimes = std::min(walk.localTimes + w.localTimes, kMaxFrameInvalidations + 1);
            walk.waves = std::min(walk.waves + w.waves, kMaxFrameInvalidations + 1);
        });
        walks_.emplace(op, walk);
    }
    return walks_.at(root);
}

void GraphLoader::checkGraphShape(int32_t firstItem) {
    // How deep evaluation and invalidation may recurse: the longest chain of dependency edges
    // from each operator (every invalidation edge is one of them, reversed).
    DependencyGraph deps(graph_->arena);
    std::vector<int32_t> sorted;
    deps.order(nullptr, 0, sorted);
    std::vector<int32_t> depth(deps.ops.size(), 1);
    for (auto i = sorted.rbegin(); i != sorted.rend(); ++i) {
        const auto op = static_cast<size_t>(*i);
        for (size_t e = deps.rowStart[op]; e < deps.rowStart[op + 1]; ++e) {
            depth[op] = std::max(depth[op], depth[static_cast<size_t>(deps.targets[e])] + 1);
        }
    }
    for (int32_t i = firstItem; i <= itemCount_; ++i) {
        const Operator* op = get(i);
        const int32_t d = depth[static_cast<size_t>(deps.index.at(op))];
        const size_t at = graph_->itemOffsets[static_cast<size_t>(i)];
        if (d > kMaxDepth) {
            in_.fail(at, itemName(op, i) + " starts a chain of " + std::to_string(d) +
                             " operators; at most " + std::to_string(kMaxDepth) + " are supported");
        }
        const int64_t wave = waveOf(op);
        if (wave > kMaxInvalidationWave) {
            in_.fail(at, itemName(op, i) + " reaches more than " +
                             std::to_string(kMaxInvalidationWave) +
                             " operators along its shared paths");
        }
        graph_->meter.noteInvalidationWave(op, wave);
    }
    // The time listeners are invalidated every frame: bound their waves together.
    timeWave_ = 0;
    PtrList& listeners = graph_->context.timeListeners();
    for (int32_t i = 0; i < listeners.count(); ++i) {
        timeWave_ += waveOf(listeners.pointerAt<Operator>(i));
        if (timeWave_ > kMaxFrameInvalidations) {
            in_.fail(in_.offset(), "setting the time would invalidate more than " +
                                       std::to_string(kMaxFrameInvalidations) +
                                       " operators per frame");
        }
    }
}

void GraphLoader::checkPlannedMemory() {
    for (int32_t i = 1; i <= itemCount_; ++i) {
        const Operator* op = get(i);
        if (const int64_t bytes = op->plannedResultBytes(); bytes > 0)
            graph_->meter.plan(op, bytes);
    }
}

// [SECTION] Timeline and bindings

void GraphLoader::failTimelinePaths(size_t clipAt) const {
    in_.fail(clipAt, "the timeline's clips reach their operators' inputs along more than " +
                         std::to_string(kMaxTimelineVisits) + " paths");
}

void GraphLoader::readTimeline() {
    PtrList& timeline = graph_->context.timeline();
    // One frame invalidates what setting the time reaches, then, for the active clip of each
    // track, what its local time reaches from every entry of its lists: bound the worst frame.
    int64_t frameWave = timeWave_;
    int32_t clipsEndMs = 0;
    int32_t statedSteps = 0;  // the length the last track read states, if it is the marker
    for (;;) {
        const int32_t n = readTrackClipCount(in_);
        if (n == 0) break;
        auto track = std::make_unique<PtrList>();
        int64_t trackWave = 0;  // the costliest clip of the track so far
        for (int32_t i = 0; i < n; ++i) {
            const ClipRecord record = readClipRecord(in_);
            statedSteps = isLengthMarker(n, record) ? record.start : 0;
            clipsEndMs = std::max(clipsEndMs, fixedStepsToMs(record.end));
            const size_t clipAt = record.at;
            const int32_t item = record.item;
            Operator* op = resolve(item, clipAt, "a timeline clip");
            auto clip = std::make_unique<TimelineClip>(
                op, fixedStepsToFloat(record.start), fixedStepsToFloat(record.end),
                fixedStepsToFloat(record.offset), fixedStepsToFloat(record.scale));
            // The walk that collects the clip's LocalTimes, and what setting them costs a
            // frame, are counted first: a clip over too many paths is refused without walking.
            const UpstreamWalk walk = upstreamWalkOf(op);
            if (walk.visits > timelineVisitsLeft_) failTimelinePaths(clipAt);
            // One frame sets the time, then the active clip of each track: the worst frame
            // takes the costliest clip of every track.
            auto account = [&](int64_t clipWave, int64_t settings) {
                if (clipWave > trackWave) {
                    frameWave += clipWave - trackWave;
                    trackWave = clipWave;
                }
                if (frameWave <= kMaxFrameInvalidations) return;
                in_.fail(clipAt, "the clip on " + itemName(op, item) + " sets its local time " +
                                     std::to_string(settings) +
                                     " times a frame, and the invalidations that start would "
                                     "visit more than " +
                                     std::to_string(kMaxFrameInvalidations) +
                                     " operators in one frame");
            };
            account(walk.waves, walk.localTimes);
            if (!clip->collect(timelineVisitsLeft_)) failTimelinePaths(clipAt);
            int64_t clipWave = walk.waves;
            const PtrList& sources = clip->timeSources();
            for (int32_t k = 0; k < sources.count() && clipWave <= kMaxFrameInvalidations; ++k) {
                clipWave += waveOf(sources.pointerAt<Operator>(k));
            }
            account(clipWave, sources.count() + walk.localTimes);
            track->appendPointer(clip.get());
            graph_->clips.push_back(std::move(clip));
            ++graph_->stats.clips;
        }
        timeline.appendPointer(track.get());
        graph_->tracks.push_back(std::move(track));
        progress();
    }
    if (statedSteps > 0)
        takeStatedLength(statedSteps);
    else
        graph_->lengthMs = clipsEndMs;
}

// The marker was read and checked as the clip older readers take it for; it leaves the timeline
// as the show's length.
void GraphLoader::takeStatedLength(int32_t steps) {
    graph_->lengthMs = fixedStepsToMs(steps);
    graph_->lengthStated = true;
    PtrList& timeline = graph_->context.timeline();
    timeline.remove(timeline.count() - 1);
    graph_->tracks.pop_back();
    graph_->clips.pop_back();
    --graph_->stats.clips;
}

void GraphLoader::readBindings() {
    const int32_t n = readBindingsCount(in_);
    graph_->stats.bindings = n;
    if (n == 0) return;
    constexpr int32_t kRequired = static_cast<int32_t>(kBindingRoles.size());
    const float values[5] = {
        static_cast<float>(settings_.samples), settings_.aspect, settings_.msLinear ? 1.0f : 0.0f,
        static_cast<float>(settings_.quality), settings_.vertexTextures ? 1.0f : 0.0f};
    // The entries after the six, when present, pass the screen's width and height in pixels to
    // scalars, so that a show can size its targets after the screen. Streams made before them may
    // hold anything there, so an entry that is not a scalar operator is left alone, as entries past
    // them always are.
    const float screen[2] = {static_cast<float>(settings_.width),
                             static_cast<float>(settings_.height)};
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = in_.offset();
        const int32_t item = in_.readInt32("a binding's item");
        if (i >= kRequired) {
            if (i < kRequired + static_cast<int32_t>(kScreenBindingRoles.size()))
                if (FloatOperator* scalar = asScalar(graph_->item(item)))
                    scalar->setValue(screen[i - kRequired]);
            continue;
        }
        const std::string role(kBindingRoles[i].what);
        Operator* op = resolve(item, at, role.c_str());
        if (i < 5) {
            FloatOperator* scalar = asScalar(op);
            if (!scalar) {
                in_.fail(
                    at, role + " names " + itemName(op, item) + ", which is not a scalar operator");
            }
            scalar->setValue(values[i]);
        } else {
            // The array family is above this library: its schema says what a node is.
            const ClassSchema* schema = findClass(op->getType());
            if (!schema || schema->family != Family::Array) {
                in_.fail(
                    at, role + " names " + itemName(op, item) + ", which is not an array operator");
            }
            graph_->audioTarget = op;
        }
        graph_->bindings.push_back(op);
    }
}

// [SECTION] Precalculation and progress

void GraphLoader::beginPrecalculation() {
    if (precalculationBegun_) return;
    precalculationBegun_ = true;
    checkPlannedMemory();
    graph_->context.setTime(0.0f);
    graph_->meter.beginPrecalculation();
}

void GraphLoader::precalculateOffscreen() {
    beginPrecalculation();
    // Bitmaps and meshes are the CPU work of a show; they are pure functions of the time, so
    // computing them first leaves the roots exactly what they would be.
    auto drawn = [](const Operator* op) {
        const Family family = familyOf(op->getType());
        return family == Family::Scene || family == Family::Render;
    };
    for (size_t i = 1; i < graph_->items.size(); ++i) {
        Operator* op = graph_->items[i];
        const Family family = familyOf(op->getType());
        if (family != Family::Bitmap && family != Family::Mesh) continue;
        if (std::ranges::any_of(op->outputs(), drawn)) op->process();
    }
}

void GraphLoader::precalculate() {
    beginPrecalculation();
    precalcIndex_ = 0;
    precalcCount_ = static_cast<int32_t>(graph_->roots.size());
    precalculating_ = true;
    for (int32_t i = 0; i < precalcCount_; ++i) {
        precalcIndex_ = i;
        progress();
        graph_->roots[static_cast<size_t>(i)]->process();
    }
    graph_->meter.endPrecalculation();
    loading_ = false;
    finished_ = true;
    progress();
}

void GraphLoader::rebindVertexTextures(bool available) {
    settings_.vertexTextures = available;
    constexpr size_t kVertexTexturesBinding = 4;
    if (graph_->bindings.size() > kVertexTexturesBinding)
        if (FloatOperator* scalar = asScalar(graph_->bindings[kVertexTexturesBinding]))
            scalar->setValue(available ? 1.0f : 0.0f);
}

float GraphLoader::loadingProgress() const {
    if (finished_) return 1.0f;
    if (!loading_) return 0.0f;
    float p = bytesTotal_ == 0
                  ? 0.0f
                  : 0.3f * static_cast<float>(in_.offset()) / static_cast<float>(bytesTotal_);
    if (precalculating_ && precalcCount_ > 0) {
        p += 0.7f * static_cast<float>(precalcIndex_) / static_cast<float>(precalcCount_);
    }
    return p >= 1.0f ? 0.99999f : p;
}

void GraphLoader::progress() {
    if (progressHook_) progressHook_(*this);
}

}  // namespace qf
