// The show decompiler: any valid stream back to a source that compiles to the same bytes. The
// stream has no names, so nodes that something refers to get readable invented ones.

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <map>
#include <variant>

#include "core/operator_schema.h"
#include "core/stream_records.h"
#include "png_codec.h"
#include "show_source.h"
#include "show_vocabulary.h"
#include "stream_model.h"

// [SECTION] The stream as read
// [SECTION] Writing YAML

namespace qf::authoring {

namespace {

// [SECTION] The stream as read (stream_model.h), by the writer's names

using Key = CurveKeyRecord;
using Curve = CurveRecord;
using Parameter = StreamParameter;
using Node = StreamNode;
using Graph = StreamGraph;
using Clip = ClipRecord;

// [SECTION] Writing YAML

// n / 1024 exactly, in the shortest form that reads back to the same steps.
std::string fixedText(int32_t steps) {
    // Dividing an int32 by 1024 is exact in a double, and to_chars without a precision gives the
    // shortest text that parses back to that same double, so 1536 becomes 1.5 and 1 becomes
    // 0.0009765625. Such text is at most 24 characters long, so the buffer cannot run out and the
    // error code can be ignored.
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, steps / 1024.0);
    (void)ec;
    return std::string(buffer, end);
}

// Names for the nodes of a graph something refers to, by item: those in `referenced` (clips,
// bindings), the targets of links and both ends of cross links. A name is the class's, lower
// case first, and the item number.
std::map<int32_t, std::string> nameReferenced(const Graph& g,
                                              const std::vector<int32_t>& referenced) {
    std::map<int32_t, std::string> names;
    std::map<int32_t, const ClassSchema*> classes;
    for (const Node& n : g.nodes) classes[n.item] = n.schema;
    // Naming an item twice is harmless, and an item that no node carries gets no name. The Writer
    // looks most references up with names_.at, which throws std::out_of_range for such an item.
    auto name = [&](int32_t item) {
        const auto it = classes.find(item);
        if (it == classes.end() || names.count(item)) return;
        std::string base = it->second->name;
        // The item number keeps two nodes of one class apart: a class Foo at item 12 gives foo12.
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        base[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(base[0])));
        names[item] = base + std::to_string(item);
    };
    for (int32_t item : referenced) name(item);
    // A link of -1 points at nothing and is written as null, so it needs no name.
    for (const Node& n : g.nodes) {
        for (const StreamField& f : n.fields) {
            if (const auto* p = std::get_if<Parameter>(&f.value);
                p && p->mode == kLinked && p->link != -1)
                name(p->link);
        }
    }
    for (const StreamCrossLink& l : g.crossLinks) {
        name(l.consumer);
        name(l.producer);
    }
    return names;
}

// The names of the main graph's nodes: its clips and bindings refer to them besides links.
std::map<int32_t, std::string> nameReferenced(const StreamModel& model) {
    std::vector<int32_t> referenced;
    for (const auto& track : model.tracks) {
        for (const Clip& c : track) referenced.push_back(c.item);
    }
    // Bindings past both role tables are written as bare item numbers under "extra", so being
    // listed there is no reason to name a node.
    for (size_t i = 0;
         i < model.bindings.size() && i < kBindingRoles.size() + kScreenBindingRoles.size(); ++i)
        referenced.push_back(model.bindings[i].item);
    return nameReferenced(model.main, referenced);
}

// Emits one YAML document through a single emitter, so its methods must be called in document
// order and inside an open map. Names are resolved through names_, which has to belong to the
// graph being written; pixel data goes out separately as PNG entries in the result.
class Writer {
public:
    // The result is held by reference and must outlive the writer. Only its pngs are filled here;
    // the caller takes the YAML text from yaml() at the end.
    Writer(const std::string& pngStem, DecompiledShow& out) : pngStem_(pngStem), out_(out) {
        y_.SetIndent(2);
    }

    // The names the graph written next refers to its nodes by.
    void useNames(std::map<int32_t, std::string> names) { names_ = std::move(names); }

    // Adds keys to the map the caller has open. useNames must have been called for this same
    // graph, since cross links are looked up without a fallback.
    void graph(const Graph& g) {
        y_ << YAML::Key << "nodes" << YAML::Value << YAML::BeginSeq;
        tree(g.nodes, g.rootCount);
        y_ << YAML::EndSeq;
        // The root count is normally implied by the node list. With no nodes there is nothing to
        // count, so a nonzero value has to be written out to survive.
        if (g.nodes.empty() && g.rootCount != 0)
            y_ << YAML::Key << "nodeCount" << YAML::Value << g.rootCount;
        if (!g.crossLinks.empty()) {
            y_ << YAML::Key << "crossLinks" << YAML::Value << YAML::BeginSeq;
            for (const StreamCrossLink& l : g.crossLinks) {
                y_ << YAML::Flow << YAML::BeginMap << YAML::Key << "consumer" << YAML::Value
                   << names_.at(l.consumer) << YAML::Key << "producer" << YAML::Value
                   << names_.at(l.producer) << YAML::Key << "position" << YAML::Value << l.position
                   << YAML::EndMap;
            }
            y_ << YAML::EndSeq;
        }
    }

    // In whole milliseconds where they give the same steps, as a length is typed.
    void length(int32_t steps) {
        const double seconds = fixedStepsToMs(steps) / 1000.0;
        std::string text = fixedText(steps);
        // The millisecond form is used only if it rounds back to the same step count. 64 steps are
        // 62.5 ms: 62 ms comes back as 63 steps and 63 ms as 65, so that length keeps its exact
        // form, 0.0625.
        if (std::lround(seconds * 1024.0) == steps) {
            char buffer[40];
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
            (void)ec;
            text.assign(buffer, end);
        }
        // Passing finished text instead of a double keeps the digits chosen above; the emitter
        // would apply its own float precision.
        y_ << YAML::Key << "length" << YAML::Value << YAML::Node(text);
    }

    void timeline(const std::vector<std::vector<Clip>>& tracks) {
        if (tracks.empty()) return;
        y_ << YAML::Key << "timeline" << YAML::Value << YAML::BeginSeq;
        for (const auto& track : tracks) {
            y_ << YAML::BeginSeq;
            for (const Clip& c : track) {
                y_ << YAML::Flow << YAML::BeginMap << YAML::Key << "node" << YAML::Value
                   << names_.at(c.item);
                y_ << YAML::Key << "start" << YAML::Value << YAML::Node(fixedText(c.start));
                y_ << YAML::Key << "end" << YAML::Value << YAML::Node(fixedText(c.end));
                // Offset and scale are left out at their neutral values, 0 and 1024 steps, the
                // latter being a scale of 1.0.
                if (c.offset != 0)
                    y_ << YAML::Key << "offset" << YAML::Value << YAML::Node(fixedText(c.offset));
                if (c.scale != 1024)
                    y_ << YAML::Key << "scale" << YAML::Value << YAML::Node(fixedText(c.scale));
                // Equal start and end make a clip zero steps long, and the source marks that with
                // an explicit flag.
                if (c.start == c.end) y_ << YAML::Key << "inert" << YAML::Value << true;
                y_ << YAML::EndMap;
            }
            y_ << YAML::EndSeq;
        }
        y_ << YAML::EndSeq;
    }

    // Roles are matched to items by position alone. A list that is not empty must therefore hold
    // at least one item for each entry of kBindingRoles, in that order.
    void bindings(const std::vector<int32_t>& items) {
        if (items.empty()) return;
        y_ << YAML::Key << "bindings" << YAML::Value << YAML::BeginMap;
        for (size_t i = 0; i < kBindingRoles.size(); ++i) {
            y_ << YAML::Key << std::string(kBindingRoles[i].name) << YAML::Value
               << names_.at(items[i]);
        }
        size_t next = kBindingRoles.size();
        for (const BindingRole& role : kScreenBindingRoles) {
            // Stops at the first screen role whose item is absent or has no name. Skipping it
            // instead would shift later items onto the wrong roles, so everything from there on
            // goes to "extra" as numbers, even items that do have names.
            if (next >= items.size() || !names_.count(items[next])) break;
            y_ << YAML::Key << std::string(role.name) << YAML::Value << names_.at(items[next]);
            ++next;
        }
        if (items.size() > next) {
            y_ << YAML::Key << "extra" << YAML::Value << YAML::Flow << YAML::BeginSeq;
            for (size_t i = next; i < items.size(); ++i) y_ << items[i];
            y_ << YAML::EndSeq;
        }
        y_ << YAML::EndMap;
    }

    YAML::Emitter& yaml() { return y_; }

private:
    // Children are nested under their parent down to kNestedLevels levels; below that each
    // node's children follow it in the same list, so the YAML never nests deeper than a reader
    // takes.
    static constexpr size_t kNestedLevels = 32;

    // The nodes of one graph (pre-order), rootCount of them at the top, into the open list.
    void tree(const std::vector<Node>& nodes, int32_t rootCount) {
        // One entry per node whose children are still being written. The stack replaces recursion:
        // the flat pre-order list is turned into a tree by counting down the children each parent
        // still expects.
        struct Level {
            int32_t left;  // children still to write
            bool nested;   // in a children list of its own, closed with the parent's map
        };
        // The bottom level stands for the roots. Its list is opened and closed by graph(), so it
        // is not marked nested and is never popped.
        std::vector<Level> levels{{rootCount, false}};
        size_t nested = 0;
        for (const Node& n : nodes) {
            // The node uses up one of its parent's slots before its own level is pushed, while
            // back() is still the parent.
            --levels.back().left;
            y_ << YAML::BeginMap << YAML::Key << "class" << YAML::Value << n.schema->name;
            if (auto it = names_.find(n.item); it != names_.end())
                y_ << YAML::Key << "name" << YAML::Value << it->second;
            for (size_t i = 0; i < n.fields.size(); ++i)
                field(n, n.schema->fields[i], n.fields[i].value);
            // The node's map and its children list both stay open here; the loop at the end of a
            // later childless node closes them.
            if (n.childCount > 0 && nested < kNestedLevels) {
                y_ << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
                levels.push_back({n.childCount, true});
                ++nested;
                continue;
            }
            // Past the nesting limit the map is closed at once and only the number of children is
            // recorded. The level is still pushed, so that the countdown stays right, but there is
            // nothing to close when it is popped.
            if (n.childCount > 0) {
                y_ << YAML::Key << std::string(kChildrenFollowKey) << YAML::Value << n.childCount
                   << YAML::EndMap;
                levels.push_back({n.childCount, false});
                continue;
            }
            // Positive counts have been handled above, so only a negative count gets here. It has
            // no children to imply it and is written as it is.
            if (n.childCount != 0)
                y_ << YAML::Key << std::string(kChildCountKey) << YAML::Value << n.childCount;
            y_ << YAML::EndMap;
            // One leaf can finish several ancestors. For a root A with child B with child C, the
            // counts after C are 0, 0, 0, so B's list and map close first, then A's, and the root
            // level remains.
            while (levels.size() > 1 && levels.back().left == 0) {
                if (levels.back().nested) {
                    y_ << YAML::EndSeq << YAML::EndMap;
                    --nested;
                }
                levels.pop_back();
            }
        }
    }

    void field(const Node& n, const FieldSchema& schema, const StreamFieldValue& f) {
        // Only constants can be dropped as defaults; linked and animated parameters are always
        // written, as are integers and strings.
        if (const auto* p = std::get_if<Parameter>(&f)) {
            // A missing field means its default.
            if (p->mode == kConstant && p->constant == defaultConstant(schema)) return;
            y_ << YAML::Key << schema.name << YAML::Value;
            parameter(*p);
        } else if (const auto* v = std::get_if<int32_t>(&f)) {
            y_ << YAML::Key << schema.name << YAML::Value << *v;
        } else if (const auto* s = std::get_if<std::string>(&f)) {
            y_ << YAML::Key << schema.name << YAML::Value;
            // Any other byte, including those of UTF-8 text beyond ASCII, sends the whole string
            // to hex so that its exact bytes are kept. An empty string counts as plain.
            const bool plain = std::all_of(s->begin(), s->end(), [](char c) {
                return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t';
            });
            if (plain) {
                y_ << YAML::DoubleQuoted << *s;
            } else {
                static const char* digits = "0123456789abcdef";
                std::string hex;
                // Iterating as unsigned char keeps the digit index within 0 to 15; byte 0xe9 gives
                // "e9".
                for (unsigned char c : *s) {
                    hex += digits[c >> 4];
                    hex += digits[c & 15];
                }
                y_ << YAML::Flow << YAML::BeginMap << YAML::Key << "hex" << YAML::Value << hex
                   << YAML::EndMap;
            }
        } else if (const auto* px = std::get_if<StreamPixels>(&f)) {
            if (px->bytes.empty()) return;
            // The item number separates the images of different nodes: stem "intro" and item 7
            // give intro.item7.png. The encoded bytes are only collected in the result, and the
            // YAML refers to them by this file name.
            const std::string file = pngStem_ + ".item" + std::to_string(n.item) + ".png";
            out_.pngs.push_back(
                {file,
                 files::encodePng({px->width, px->height, {px->bytes.begin(), px->bytes.end()}})});
            y_ << YAML::Key << schema.name << YAML::Value << YAML::Flow << YAML::BeginMap
               << YAML::Key << "png" << YAML::Value << file << YAML::EndMap;
        }
    }

    void parameter(const Parameter& p) {
        if (p.mode == kLinked) {
            y_ << YAML::Flow << YAML::BeginMap << YAML::Key << "link" << YAML::Value;
            if (p.link == -1)
                y_ << YAML::Null;
            else
                y_ << names_.at(p.link);
            y_ << YAML::EndMap;
            return;
        }
        // For modes beyond kLinked only the mode number is written, without constants or curves.
        if (p.mode > kLinked) {
            y_ << YAML::Flow << YAML::BeginMap << YAML::Key << "mode" << YAML::Value << int(p.mode)
               << YAML::EndMap;
            return;
        }
        if (p.mode == kAnimated) {
            // A single curve is written bare and several as a list; no curves at all give an empty
            // list.
            if (p.curves.size() == 1) {
                curve(p.curves[0]);
            } else {
                y_ << YAML::BeginSeq;
                for (const Curve& c : p.curves) curve(c);
                y_ << YAML::EndSeq;
            }
            return;
        }
        if (p.kind == ParamKind::Color) {
            char text[10];
            // Nine characters and the terminator fill the buffer exactly as long as each component
            // is within 0 to 255. Components 255, 128, 0, 255 give #ff8000ff, which must be quoted
            // because a bare # would start a YAML comment.
            std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", p.constant[0], p.constant[1],
                          p.constant[2], p.constant[3]);
            y_ << YAML::DoubleQuoted << text;
        } else if (p.constant.size() == 1) {
            constantComponent(p.kind, p.constant[0]);
        } else {
            y_ << YAML::Flow << YAML::BeginSeq;
            for (int32_t v : p.constant) constantComponent(p.kind, v);
            y_ << YAML::EndSeq;
        }
    }

    void constantComponent(ParamKind kind, int32_t v) {
        // Integer kinds hold the value itself, the others hold 1024ths, so a stored 512 is written
        // as 512 or as 0.5.
        if (isIntegerKind(kind))
            y_ << v;
        else
            y_ << YAML::Node(fixedText(v));
    }

    void curve(const Curve& c) {
        y_ << YAML::Flow << YAML::BeginMap;
        if (c.before != 0)
            y_ << YAML::Key << "before" << YAML::Value
               << std::string(kMapperNames[size_t(c.before)]);
        if (c.after != 0)
            y_ << YAML::Key << "after" << YAML::Value << std::string(kMapperNames[size_t(c.after)]);
        y_ << YAML::Key << "keys" << YAML::Value << YAML::BeginSeq;
        for (const Key& k : c.keys) {
            // A key with nothing but time and value shrinks to a pair: time 2048 and value 512
            // become [2, 0.5].
            const bool plain = k.tension == 0 && k.continuity == 0 && k.bias == 0 &&
                               k.inType == 0 && k.outType == 0;
            if (plain) {
                y_ << YAML::BeginSeq << YAML::Node(fixedText(k.time))
                   << YAML::Node(fixedText(k.value)) << YAML::EndSeq;
                continue;
            }
            y_ << YAML::BeginMap << YAML::Key << "time" << YAML::Value
               << YAML::Node(fixedText(k.time)) << YAML::Key << "value" << YAML::Value
               << YAML::Node(fixedText(k.value));
            const std::pair<const char*, int32_t> tcb[] = {
                {"tension", k.tension}, {"continuity", k.continuity}, {"bias", k.bias}};
            for (const auto& [name, v] : tcb) {
                if (v != 0) y_ << YAML::Key << name << YAML::Value << YAML::Node(fixedText(v));
            }
            // Equal types share one key, written even when both are 0, as for a key that has only
            // a tension. When they differ, a side left out means type 0, and at least one side is
            // always written.
            if (k.inType == k.outType) {
                y_ << YAML::Key << "type" << YAML::Value
                   << std::string(kInterpolationNames[k.inType]);
            } else {
                if (k.inType != 0)
                    y_ << YAML::Key << "in" << YAML::Value
                       << std::string(kInterpolationNames[k.inType]);
                if (k.outType != 0)
                    y_ << YAML::Key << "out" << YAML::Value
                       << std::string(kInterpolationNames[k.outType]);
            }
            y_ << YAML::EndMap;
        }
        y_ << YAML::EndSeq << YAML::EndMap;
    }

    std::string pngStem_;
    DecompiledShow& out_;
    YAML::Emitter y_;
    std::map<int32_t, std::string> names_;
};

}  // namespace

DecompiledShow decompileStream(std::span<const uint8_t> stream, const std::string& pngStem) {
    const StreamModel model = readStreamModel(stream);
    DecompiledShow out;
    Writer writer(pngStem, out);
    writer.yaml() << YAML::BeginMap;
    if (model.loading) {
        // Each graph has its own item numbering, so names are set per graph. Nothing outside the
        // loading graph is passed as referring to it, so only its links and cross links create
        // names.
        writer.useNames(nameReferenced(*model.loading, {}));
        writer.yaml() << YAML::Key << "loading" << YAML::Value << YAML::BeginMap;
        writer.graph(*model.loading);
        writer.yaml() << YAML::EndMap;
    }
    std::vector<int32_t> bindings;
    for (const StreamBinding& b : model.bindings) bindings.push_back(b.item);
    // Must replace the loading graph's names before the main graph is written, and stay in place
    // for the timeline and bindings, which refer to main nodes.
    writer.useNames(nameReferenced(model));
    writer.graph(model.main);
    if (model.lengthSteps) writer.length(*model.lengthSteps);
    writer.timeline(model.tracks);
    writer.bindings(bindings);
    writer.yaml() << YAML::EndMap;
    out.source = std::string(writer.yaml().c_str()) + "\n";
    return out;
}

// Gives the same names as the main graph gets in the written source, because both use the same
// naming function. Names from the loading graph are not included.
std::map<int32_t, std::string> decompiledNodeNames(std::span<const uint8_t> stream) {
    return nameReferenced(readStreamModel(stream));
}

}  // namespace qf::authoring
