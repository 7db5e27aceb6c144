// quillfen inspect: what a stream holds, without computing anything.

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"
#include "loaded_stream.h"
#include "node_names.h"
#include "option_groups.h"

namespace qf::cli {

namespace {

// Loads a stream and reports its counts, classes and timeline. runInspect gathers everything into
// one JSON object, adding the node list as "items" when asked. With --json that object is printed
// as it is; otherwise the text printers read their values back out of it, so both outputs show the
// same data. The keys and value types that describe and nodeList write must therefore match those
// that printText and printNodes read.
struct InspectOptions {
    std::string stream;  // empty: the embedded stream
    bool json = false;
    bool nodes = false;  // list every node
};

// Operators whose type has no schema all come back as "?", so in the class counts they share one
// entry.
std::string className(const Operator* op) {
    const ClassSchema* schema = findClass(op->getType());
    return schema ? schema->name : "?";
}

nlohmann::json describe(const StreamSource& source, const Graph& graph) {
    // Item numbers of the nodes, for naming clip operators.
    std::map<const Operator*, int32_t> itemOf;
    // Item numbers start at 1 and include nodeCount() itself. The map turns graph.item() around,
    // from operator to number.
    for (int32_t i = 1; i <= graph.nodeCount(); ++i) itemOf[graph.item(i)] = i;

    nlohmann::json classes = nlohmann::json::object();
    for (int32_t i = 1; i <= graph.nodeCount(); ++i) {
        auto& n = classes[className(graph.item(i))];
        // Looking up a class for the first time creates a null entry, which becomes 1; later nodes
        // add to it. Three nodes of one class take the entry from null to 1, 2 and 3.
        n = n.is_null() ? 1 : n.get<int>() + 1;
    }
    nlohmann::json tracks = nlohmann::json::array();
    for (const auto& track : graph.tracks) {
        nlohmann::json clips = nlohmann::json::array();
        for (int32_t j = 0; j < track->count(); ++j) {
            const auto* clip = track->pointerAt<TimelineClip>(j);
            // An operator that is not among the numbered nodes is listed as item 0, because the
            // map's operator[] inserts a zero for a missing key.
            clips.push_back({{"item", itemOf[clip->op()]},
                             {"class", className(clip->op())},
                             {"start", clip->start()},
                             {"end", clip->end()},
                             {"offset", clip->offset()},
                             {"scale", clip->scale()}});
        }
        // A track without clips is still added, as an empty array, so a track's position here
        // stays its position in graph.tracks.
        tracks.push_back(clips);
    }
    const GraphStats& s = graph.stats;
    return {{"stream", source.label},
            {"size", source.bytes.size()},
            {"lengthField", s.lengthField},
            {"bytesRead", s.bytesRead},
            {"loadingScreenNodes", s.preambleNodes},
            {"nodes", graph.nodeCount()},
            {"roots", graph.roots.size()},
            {"crossLinks", s.crossLinks},
            {"tracks", graph.tracks.size()},
            {"clips", s.clips},
            {"bindings", s.bindings},
            {"curves", s.curves},
            {"lengthSeconds", graph.lengthSeconds()},
            {"lengthStated", graph.lengthStated},
            {"classes", classes},
            {"timeline", tracks}};
}

// Every node by item number, with its name (a source's, or the one decompile gives a stream's
// node) when it has one, and its class: what eval's --item and --node take.
nlohmann::json nodeList(const StreamSource& source, const Graph& graph) {
    const NodeNames names(source);
    nlohmann::json nodes = nlohmann::json::array();
    for (int32_t i = 1; i <= graph.nodeCount(); ++i) {
        nlohmann::json node = {{"item", i}, {"class", className(graph.item(i))}};
        // An unnamed node gets no "name" key at all, rather than an empty string; readers of the
        // list have to allow for that.
        if (const std::string& name = names.of(i); !name.empty()) node["name"] = name;
        nodes.push_back(node);
    }
    return nodes;
}

// Prints the array nodeList built, one row per node, with a dash where the "name" key is absent.
void printNodes(const nlohmann::json& nodes) {
    std::printf("nodes:\n  %5s  %-28s %s\n", "item", "name", "class");
    for (const auto& node : nodes)
        std::printf("  %5d  %-28s %s\n", node["item"].get<int>(),
                    node.value("name", std::string("-")).c_str(),
                    node["class"].get<std::string>().c_str());
}

void printText(const nlohmann::json& d) {
    // The type in each get<> has to agree with its printf conversion, such as size_t with %zu, so
    // change the two together.
    std::printf("%s: %zu bytes, length field %d, %lld bytes read\n",
                d["stream"].get<std::string>().c_str(), d["size"].get<size_t>(),
                d["lengthField"].get<int>(), d["bytesRead"].get<long long>());
    std::printf("loading-screen graph: %d nodes\n", d["loadingScreenNodes"].get<int>());
    std::printf(
        "nodes %d, roots %zu, cross links %d, tracks %zu, clips %d, bindings %d, curves %d\n",
        d["nodes"].get<int>(), d["roots"].get<size_t>(), d["crossLinks"].get<int>(),
        d["tracks"].get<size_t>(), d["clips"].get<int>(), d["bindings"].get<int>(),
        d["curves"].get<int>());
    std::printf("length %.3f s (%s)\n", d["lengthSeconds"].get<double>(),
                d["lengthStated"].get<bool>() ? "stated" : "where its last clip ends");
    std::printf("classes:\n");
    // nlohmann::json keeps object keys sorted, so the classes come out by name, not by count or
    // order of first use.
    for (const auto& [name, count] : d["classes"].items()) {
        std::printf("  %-28s %5d\n", name.c_str(), count.get<int>());
    }
    std::printf("timeline:\n");
    // Tracks are numbered from 1 in the text, while in the JSON they are known only by their place
    // in the array.
    int trackNumber = 0;
    for (const auto& track : d["timeline"]) {
        std::printf("  track %d\n", ++trackNumber);
        for (const auto& clip : track) {
            std::printf("    %9.3f .. %9.3f  item %-5d %-24s offset %.3f scale %.3f\n",
                        clip["start"].get<double>(), clip["end"].get<double>(),
                        clip["item"].get<int>(), clip["class"].get<std::string>().c_str(),
                        clip["offset"].get<double>(), clip["scale"].get<double>());
        }
    }
}

int runInspect(const InspectOptions& options) {
    const StreamSource source = openStream(options.stream);
    const auto graph = loadStream(source, /*precalculate=*/false);
    nlohmann::json description = describe(source, *graph);
    // Added before the output format is chosen, so --nodes works both with --json and with the
    // text.
    if (options.nodes) description["items"] = nodeList(source, *graph);
    if (options.json) {
        std::printf("%s\n", description.dump(2).c_str());
        return 0;
    }
    printText(description);
    if (options.nodes) printNodes(description["items"]);
    return 0;
}

RunCommand addInspect(CLI::App& command) {
    // Parsing fills these options after addInspect has returned; the callback's copy of the
    // pointer keeps them alive until the command runs.
    auto options = std::make_shared<InspectOptions>();
    addStreamArgument(command, options->stream);
    command.add_flag("--json", options->json, "print one JSON object");
    command.add_flag("--nodes", options->nodes,
                     "list every node: its item number, name and class (what eval's --item and "
                     "--node take)");
    return [options] { return runInspect(*options); };
}

const CommandEntry registered{
    "inspect", "Summarise a stream: counts, classes, timeline (the embedded stream by default)",
    addInspect};

}  // namespace

}  // namespace qf::cli
