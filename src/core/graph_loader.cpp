#include "core/graph_loader.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "array/array_operator.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "playback/timeline_clip.h"

// [SECTION] Construction and the loading-screen graph
// [SECTION] Tree, cross links and link phase
// [SECTION] Graph shape checks
// [SECTION] Timeline and bindings
// [SECTION] Precalculation and progress

namespace qf {

namespace {

std::string itemName(const Operator* op, int32_t item) {
    const ClassSpec* spec = findClass(op->getType());
    return "item " + std::to_string(item) + " (" + (spec ? spec->name : "?") + ")";
}

}  // namespace

// [SECTION] Construction and the loading-screen graph

GraphLoader::GraphLoader(std::span<const uint8_t> stream, const DisplaySettings& settings,
                         ProgressHook progressHook)
    : graph_(std::make_unique<Graph>()),
      in_(stream, graph_->arena),
      settings_(settings),
      progressHook_(std::move(progressHook)) {
    if (in_.peekInt32() != kPreambleMarker) return;
    in_.readInt32("the loading-screen marker");
    PtrList& listeners = DemoContext::instance().timeListeners();
    const int32_t listenersBefore = listeners.count();
    readTree();
    applyCrossLinks();
    runLinkPhase();
    checkGraphShape(1);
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
}

GraphLoader::~GraphLoader() = default;

Operator* GraphLoader::get(int32_t item) const {
    return graph_->item(item);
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
    applyCrossLinks();
    progress();
    runLinkPhase();
    checkGraphShape(1);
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
        if (consumer == producer || reaches(consumer, producer)) {
            in_.fail(recordAt, "the cross link from item " + std::to_string(producerItem) +
                                   " into item " + std::to_string(consumerItem) +
                                   " makes the graph cyclic");
        }
        // A position past the current inputs appends.
        consumer->insertInput(producer, std::min(position, consumer->inputCount()));
        ++graph_->stats.crossLinks;
    }
}

void GraphLoader::runLinkPhase() {
    for (int32_t i = 0; i <= itemCount_; ++i) {
        if (Operator* op = get(i)) op->link(*this);
    }
}

// [SECTION] Graph shape checks

void GraphLoader::checkGraphShape(int32_t firstItem) {
    // Per operator: how many operators one invalidate of it visits (shared paths counted once
    // per path) and how deep the wave goes. Computed bottom-up with an explicit stack.
    struct Shape {
        int64_t wave = 0;
        int32_t depth = 0;
    };
    std::unordered_map<const Operator*, Shape> shapes;
    shapes.reserve(graph_->arena.operators().size() * 2);
    auto shapeOf = [&](const Operator* root) {
        if (auto it = shapes.find(root); it != shapes.end()) return it->second;
        std::vector<std::pair<const Operator*, bool>> stack{{root, false}};
        while (!stack.empty()) {
            auto [op, expanded] = stack.back();
            stack.pop_back();
            if (shapes.count(op)) continue;
            if (!expanded) {
                stack.push_back({op, true});
                for (const Operator* next : op->invalidationTargets()) {
                    if (next && !shapes.count(next)) stack.push_back({next, false});
                }
                continue;
            }
            Shape s{1, 1};
            for (const Operator* next : op->invalidationTargets()) {
                if (!next) continue;
                const Shape& t = shapes.at(next);
                s.wave = std::min(s.wave + t.wave, kMaxInvalidationWave + 1);
                s.depth = std::max(s.depth, t.depth + 1);
            }
            shapes.emplace(op, s);
        }
        return shapes.at(root);
    };
    for (int32_t i = firstItem; i <= itemCount_; ++i) {
        const Operator* op = get(i);
        const Shape s = shapeOf(op);
        const size_t at = graph_->itemOffsets[static_cast<size_t>(i)];
        if (s.depth > kMaxDepth) {
            in_.fail(at, itemName(op, i) + " starts a chain of " + std::to_string(s.depth) +
                             " operators; at most " + std::to_string(kMaxDepth) + " are supported");
        }
        if (s.wave > kMaxInvalidationWave) {
            in_.fail(at, itemName(op, i) + " reaches more than " +
                             std::to_string(kMaxInvalidationWave) +
                             " operators along its shared paths");
        }
    }
    // The time listeners are invalidated every frame: bound their waves together.
    int64_t frameWave = 0;
    PtrList& listeners = DemoContext::instance().timeListeners();
    for (int32_t i = 0; i < listeners.count(); ++i) {
        frameWave += shapeOf(listeners.pointerAt<Operator>(i)).wave;
        if (frameWave > 4 * kMaxInvalidationWave) {
            in_.fail(in_.offset(), "setting the time would invalidate more than " +
                                       std::to_string(4 * kMaxInvalidationWave) +
                                       " operators per frame");
        }
    }
}

// [SECTION] Timeline and bindings

void GraphLoader::readTimeline() {
    PtrList& timeline = DemoContext::instance().timeline();
    for (;;) {
        const size_t countAt = in_.offset();
        const int32_t n = in_.readInt32("a timeline track's clip count");
        if (n == 0) return;
        // A clip is an item number and four fixed values.
        if (n < 0 || static_cast<size_t>(n) > in_.remaining() / 16) {
            in_.fail(countAt, "a clip count of " + std::to_string(n) +
                                  (n < 0 ? " is negative" : " runs past the end of the stream"));
        }
        auto track = std::make_unique<PtrList>();
        for (int32_t i = 0; i < n; ++i) {
            const size_t clipAt = in_.offset();
            const int32_t item = in_.readInt32("a clip's item");
            Operator* op = resolve(item, clipAt, "a timeline clip");
            const float start = in_.readFixed("a clip's start");
            const float end = in_.readFixed("a clip's end");
            const float offset = in_.readFixed("a clip's offset");
            const float scale = in_.readFixed("a clip's scale");
            auto clip = std::make_unique<TimelineClip>(op, start, end, offset, scale);
            if (!clip->collect(timelineVisitsLeft_)) {
                in_.fail(clipAt,
                         "the timeline's clips reach their operators' inputs along more "
                         "than " +
                             std::to_string(kMaxTimelineVisits) + " paths");
            }
            track->appendPointer(clip.get());
            graph_->clips.push_back(std::move(clip));
            ++graph_->stats.clips;
        }
        timeline.appendPointer(track.get());
        graph_->tracks.push_back(std::move(track));
        progress();
    }
}

void GraphLoader::readBindings() {
    const size_t countAt = in_.offset();
    const int32_t n = in_.readInt32("the bindings count");
    graph_->stats.bindings = n;
    if (n == 0) return;
    if (n < 0 || n < 6 || static_cast<size_t>(n) > in_.remaining() / 4) {
        in_.fail(countAt, "a bindings count of " + std::to_string(n) +
                              (n > 0 && n < 6 ? " is too small: six entries are needed"
                               : n < 0        ? " is negative"
                                              : " runs past the end of the stream"));
    }
    static const char* const kRoles[] = {"the samples binding",        "the aspect binding",
                                         "the msLinear binding",       "the quality binding",
                                         "the vertexTextures binding", "the audio target"};
    const float values[5] = {
        static_cast<float>(settings_.samples), settings_.aspect, settings_.msLinear ? 1.0f : 0.0f,
        static_cast<float>(settings_.quality), settings_.vertexTextures ? 1.0f : 0.0f};
    // Entries 6 and 7, when present, pass the screen's width and height in pixels to scalars,
    // so that a show can size its targets after the screen. Streams made before them may hold
    // anything there, so an entry that is not a scalar operator is left alone, as entries past
    // them always are.
    const float screen[2] = {static_cast<float>(settings_.width),
                             static_cast<float>(settings_.height)};
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = in_.offset();
        const int32_t item = in_.readInt32("a binding's item");
        if (i >= 6) {
            if (i < 8)
                if (FloatOperator* scalar = asScalar(graph_->item(item)))
                    scalar->setValue(screen[i - 6]);
            continue;
        }
        Operator* op = resolve(item, at, kRoles[i]);
        if (i < 5) {
            FloatOperator* scalar = asScalar(op);
            if (!scalar) {
                in_.fail(at, std::string(kRoles[i]) + " names " + itemName(op, item) +
                                 ", which is not a scalar operator");
            }
            scalar->setValue(values[i]);
        } else {
            if (!dynamic_cast<ArrayOperator*>(op)) {
                in_.fail(at, std::string(kRoles[i]) + " names " + itemName(op, item) +
                                 ", which is not an array operator");
            }
            graph_->audioTarget = op;
        }
        graph_->bindings.push_back(op);
    }
}

// [SECTION] Precalculation and progress

void GraphLoader::precalculate() {
    DemoContext::instance().setTime(0.0f);
    precalcIndex_ = 0;
    precalcCount_ = static_cast<int32_t>(graph_->roots.size());
    precalculating_ = true;
    for (int32_t i = 0; i < precalcCount_; ++i) {
        precalcIndex_ = i;
        progress();
        graph_->roots[static_cast<size_t>(i)]->process();
    }
    loading_ = false;
    finished_ = true;
    progress();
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
