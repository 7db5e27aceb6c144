// The show compiler: YAML source in, content stream out. It checks what a person can get wrong
// in the source (classes, fields, kinds, names, ranges) and then loads the stream it built, so
// every rule of the loader also applies, reported at the source line that wrote the bytes.

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "atomic_file.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "core/stream_reader.h"
#include "core/stream_records.h"
#include "core/stream_writer.h"
#include "png_codec.h"
#include "show_source.h"
#include "show_vocabulary.h"
#include "source_shape.h"

// [SECTION] Errors and value parsing
// [SECTION] Nodes and fields
// [SECTION] Parameters and curves
// [SECTION] Cross links, timeline and bindings
// [SECTION] Entry points

namespace qf::authoring {

// Finds the last mark at or before the offset. With marks at 0, 4 and 12, offset 7 belongs to the
// mark at 4. Where several marks share an offset the last one wins, which is the innermost
// element. An offset before the first mark gives a default position.
SourcePosition SourceMap::at(size_t offset) const {
    // The binary search needs marks in rising order of offset. Compiler::mark keeps that by
    // recording the current size of a stream that only grows.
    const auto after =
        std::upper_bound(marks.begin(), marks.end(), offset,
                         [](size_t value, const auto& mark) { return value < mark.first; });
    return after == marks.begin() ? SourcePosition{} : std::prev(after)->second;
}

// The base class is initialised before the members, so the full text is put together from file
// before file_ takes the string by move.
SourceError::SourceError(std::string file, int line, int column, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         message),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(message) {}

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFixedMin = -(int64_t{1} << 23);  // -8192 in steps of 1/1024
// The top of the range is one step short of 8192: (2^23 - 1) / 1024 = 8191.999.
constexpr int64_t kFixedMax = (int64_t{1} << 23) - 1;

SourcePosition markOf(const YAML::Node& node) {
    const YAML::Mark m = node.Mark();
    // yaml-cpp counts lines and columns from 0, and people count from 1. A node without a place in
    // the text gives the default position instead of a wrong one.
    if (m.is_null()) return {};
    return {m.line + 1, m.column + 1};
}

// Item numbers by name within one graph (the loading-screen graph has its own).
struct Section {
    std::map<std::string, int32_t> items;
    // Counts unnamed nodes too, so it can be larger than the number of entries in items. Numbering
    // starts at 1.
    int32_t count = 0;

    // The names by item number, entry 0 unused.
    std::vector<std::string> namesByItem() const {
        // One entry more than there are nodes, so that an item number is its own index. Nodes
        // without a name keep an empty string.
        std::vector<std::string> names(static_cast<size_t>(count) + 1);
        for (const auto& [name, item] : items) names[static_cast<size_t>(item)] = name;
        return names;
    }
};

// Writes the stream front to back in one pass, while map_ notes which source position each run of
// bytes came from. Names are collected per graph before its first node is written, so a link may
// name a node that comes later. An object serves for one source: compile moves the bytes out at
// its end.
class Compiler {
public:
    Compiler(std::string file, fs::path folder)
        : file_(std::move(file)), folder_(std::move(folder)) {}

    // Throws SourceError on the first fault, with nothing returned. The root may be any kind of
    // node; one that is not a map is refused.
    std::vector<uint8_t> compile(const YAML::Node& root);
    // The PNG files the source read.
    const std::vector<fs::path>& pngsRead() const { return pngsRead_; }
    // Hands the map over and leaves this one moved from, so call it once, after compile, which
    // still needs the marks to place the loader's errors.
    SourceMap takeSourceMap() { return std::move(map_); }

private:
    // [SECTION] Errors and value parsing
    [[noreturn]] void fail(const YAML::Node& at, const std::string& message) const {
        // Being noreturn, this lets functions with a result, such as nameIndex, end in a call to
        // it without a return statement.
        const SourcePosition m = markOf(at);
        throw SourceError(file_, m.line, m.column, message);
    }
    // Call this before writing the element's bytes: the mark covers everything from the current
    // end of the stream up to the next mark.
    void mark(const YAML::Node& at) { map_.marks.push_back({w_.size(), markOf(at)}); }

    std::string scalarText(const YAML::Node& n, const char* expected) const {
        if (!n.IsScalar()) fail(n, std::string("expected ") + expected);
        return n.Scalar();
    }
    // The whole text must be a number, so "1.5s" fails at the check of the end pointer. from_chars
    // ignores the locale, and it reads "inf" and "nan", which is why the value must also be
    // finite.
    double number(const YAML::Node& n, const char* expected) const {
        const std::string text = scalarText(n, expected);
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
            fail(n, std::string("expected ") + expected + ", found '" + text + "'");
        }
        return v;
    }
    int64_t integer(const YAML::Node& n, const char* expected, int64_t lo, int64_t hi) const {
        const std::string text = scalarText(n, expected);
        int64_t v = 0;
        // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
        // A lone "+" is left in place and fails as not a number.
        const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size()) {
            fail(n, std::string("expected ") + expected + ", found '" + text + "'");
        }
        // Both bounds are allowed values. A number too large for 64 bits has already failed above,
        // since from_chars reports it as an error, so v is a real value here.
        if (v < lo || v > hi) {
            fail(n, std::string("expected ") + expected + " from " + std::to_string(lo) + " to " +
                        std::to_string(hi) + ", found " + text);
        }
        return v;
    }
    int32_t int32(const YAML::Node& n, const char* expected) const {
        return static_cast<int32_t>(integer(n, expected, INT32_MIN, INT32_MAX));
    }
    // A value in the stream's fixed point, rounded to the nearest 1/1024 as the loader reads it.
    double fixedValue(const YAML::Node& n) const {
        const double v = number(n, "a number");
        // 0.1 * 1024 = 102.4 rounds to 102, so the value becomes 0.099609375. The limits are
        // compared while the number is still a double, before any conversion to an integer could
        // overflow.
        const double steps = std::round(v * 1024.0);
        if (steps < static_cast<double>(kFixedMin) || steps > static_cast<double>(kFixedMax)) {
            fail(n, "value " + n.Scalar() +
                        " is outside -8192 ... 8191.999, the range of the "
                        "stream's fixed point");
        }
        return steps / 1024.0;
    }
    void writeFixed(const YAML::Node& n) { w_.fixed(fixedValue(n)); }
    int32_t itemOf(const YAML::Node& n, const Section& section, const char* role) const {
        const std::string name = scalarText(n, "a node name");
        // Only names of the given section are searched, so a node of the loading screen cannot
        // refer to one of the main graph, nor the reverse.
        const auto it = section.items.find(name);
        if (it == section.items.end())
            fail(n, std::string(role) + ": no node is named '" + name + "'");
        return it->second;
    }
    template <size_t N>
    int nameIndex(const YAML::Node& n, const std::array<std::string_view, N>& names,
                  const char* what) const {
        const std::string text = scalarText(n, what);
        // The position in the array is the number that callers write to the stream. Reordering or
        // inserting names would therefore change the output for the same source.
        if (auto i = indexOfName(names, text)) return *i;
        std::string known;
        for (auto name : names) known += (known.empty() ? "" : ", ") + std::string(name);
        fail(n, std::string("unknown ") + what + " '" + text + "' (known: " + known + ")");
    }
    void checkKeys(const YAML::Node& map, const std::vector<std::string_view>& allowed,
                   const char* what) const {
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Stops at the first unknown key and reports it at the key itself, not at the map
            // around it. It does not ask for missing keys; callers test those themselves.
            const std::string key = scalarText(it->first, "a key");
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::string known;
            for (auto a : allowed) known += (known.empty() ? "" : ", ") + std::string(a);
            fail(it->first,
                 std::string("unknown key '") + key + "' in " + what + " (known: " + known + ")");
        }
    }

    // [SECTION] Nodes and fields
    void collectNames(const YAML::Node& nodes, Section& section, std::set<std::string>& seen);
    void writeTree(const YAML::Node& nodes, const YAML::Node& countOverride,
                   const Section& section);
    void writeNode(const YAML::Node& node, const Section& section);
    void checkNodeKeys(const YAML::Node& node, const ClassSchema& schema) const;
    files::RgbaImage readPng(const YAML::Node& pixels);
    void writeRawSize(const ClassSchema& schema, const FieldSchema& field, const YAML::Node& value,
                      const YAML::Node& node, std::optional<int32_t> fromImage);
    void writeText(const YAML::Node& value, const YAML::Node& node);

    // [SECTION] Parameters and curves
    void writeParameter(const FieldSchema& field, const YAML::Node& value, const YAML::Node& owner,
                        const Section& section);
    void writeConstant(ParamKind kind, const YAML::Node& value);
    void writeComponentConstant(ParamKind kind, const YAML::Node& value);
    void writeCurve(const YAML::Node& curve);
    void writeKey(const YAML::Node& key);

    // [SECTION] Cross links, timeline and bindings
    void writeCrossLinks(const YAML::Node& links, const Section& section);
    void writeTimeline(const YAML::Node& tracks, const YAML::Node& length, const Section& section);
    void writeClipTimes(const YAML::Node& clip);
    void writeLengthMarker(const YAML::Node& length, const Section& section);
    void writeBindings(const YAML::Node& bindings, const Section& section);

    std::string file_;
    // The folder of the source, against which PNG names are resolved. It is empty when the source
    // was named without a folder.
    fs::path folder_;
    StreamWriter w_;
    SourceMap map_;
    // Filled in the order the PNGs are read, so a file used by two nodes appears twice.
    std::vector<fs::path> pngsRead_;
};

void Compiler::collectNames(const YAML::Node& nodes, Section& section,
                            std::set<std::string>& seen) {
    // A node without children passes an undefined list down, which ends the recursion here. That
    // is different from a children key with an empty value, which is defined but no list and fails
    // below.
    if (!nodes) return;
    if (!nodes.IsSequence()) fail(nodes, "expected a list of nodes");
    for (const YAML::Node& node : nodes) {
        if (!node.IsMap()) fail(node, "expected a node: a map with 'class' and its fields");
        // A node takes its number before its children do: for A with child B, followed by C, the
        // numbers are 1, 2 and 3. This must stay the order in which writeTree and writeNode put
        // nodes into the stream, because links are written as these numbers.
        ++section.count;
        if (section.count > GraphLoader::kMaxNodes) {
            fail(node, "more than " + std::to_string(GraphLoader::kMaxNodes) + " nodes");
        }
        if (const YAML::Node name = node[std::string(kNameKey)]) {
            const std::string text = scalarText(name, "a node name");
            if (text.empty()) fail(name, "a node name may not be empty");
            // The set is shared through the whole recursion, so a name must be unique in the graph
            // and not just among siblings.
            if (!seen.insert(text).second) fail(name, "the name '" + text + "' is used twice");
            section.items[text] = section.count;
        }
        collectNames(node[std::string(kChildrenKey)], section, seen);
    }
}

void Compiler::writeTree(const YAML::Node& nodes, const YAML::Node& countOverride,
                         const Section& section) {
    // The override applies only where there is nothing to write. A positive count would promise
    // children that do not follow, so only 0 or a negative number is taken, and it is written as
    // it stands.
    if ((!nodes || nodes.size() == 0) && countOverride) {
        const int32_t count = int32(countOverride, "a node count");
        if (count > 0) fail(countOverride, "a child count override must be 0 or negative");
        w_.int32(count);
        return;
    }
    if (!nodes) {
        w_.int32(0);
        return;
    }
    // The list is the level's subtrees in stream order. A node with childrenFollow takes the
    // subtrees after it as its children, so only the others are this level's own.
    int32_t own = 0;
    // A stack, innermost node last. Its top entry is above 0 whenever a new node is looked at,
    // because entries that reach 0 are popped before the next round.
    std::vector<std::pair<int32_t, YAML::Node>> open;  // children still to come, by node
    for (const YAML::Node& node : nodes) {
        // In the list A (2 follow), B, C, D, node A counts as own, B and C use up its two places,
        // and D is own again, so the level has 2. A node with its own childrenFollow first uses a
        // place of the node above it, then opens its own entry.
        if (open.empty())
            ++own;
        else
            --open.back().first;
        if (node.IsMap()) {
            if (const YAML::Node follow = node[std::string(kChildrenFollowKey)]) {
                const auto count = static_cast<int32_t>(
                    integer(follow, "a number of children", 1, GraphLoader::kMaxNodes));
                // Both forms would write a child count for the same node, and the stream has room
                // for one.
                if (node[std::string(kChildrenKey)] || node[std::string(kChildCountKey)])
                    fail(follow, "give a node's children either nested or following, not both");
                open.emplace_back(count, follow);
                continue;
            }
        }
        while (!open.empty() && open.back().first == 0) open.pop_back();
    }
    // Reports the innermost node still waiting for children, at its childrenFollow value.
    if (!open.empty())
        fail(open.back().second, "the list ends before all " +
                                     std::to_string(open.back().second.as<int32_t>()) +
                                     " children that follow this node");
    // The count goes before the nodes, which is why the list was walked once above without
    // writing. All entries are then written in list order, whether they are this level's own or
    // belong to a node before them.
    w_.int32(own);
    for (const YAML::Node& node : nodes) writeNode(node, section);
}

// Every key is a field of the class or one of the node's own keys.
void Compiler::checkNodeKeys(const YAML::Node& node, const ClassSchema& schema) const {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string key = scalarText(it->first, "a key");
        if (key == kClassKey || key == kNameKey || key == kChildrenKey || key == kChildCountKey ||
            key == kChildrenFollowKey)
            continue;
        const bool known = std::any_of(schema.fields.begin(), schema.fields.end(),
                                       [&](const FieldSchema& f) { return key == f.name; });
        if (!known) {
            std::string fields;
            // The message lists the class's own fields only, not the keys that every node may
            // have.
            for (const FieldSchema& f : schema.fields)
                fields += (fields.empty() ? "" : ", ") + std::string(f.name);
            fail(it->first,
                 std::string(schema.name) + " has no field '" + key + "'" +
                     (fields.empty() ? " (it has none)" : " (its fields: " + fields + ")"));
        }
    }
}

// The PNG a pixel block names, read from the source's folder: no absolute paths, no way up.
files::RgbaImage Compiler::readPng(const YAML::Node& pixels) {
    if (!pixels.IsMap() || !pixels["png"]) fail(pixels, "expected {png: FILE.png}");
    checkKeys(pixels, {"png"}, "pixels");
    const YAML::Node pathNode = pixels["png"];
    const fs::path relative = scalarText(pathNode, "a PNG file name");
    // Folds the path as text, without looking at the disk: "a/../b.png" becomes "b.png", and
    // "a/../../b.png" becomes "../b.png", whose first part gives it away below.
    const fs::path normal = relative.lexically_normal();
    if (relative.empty() || relative.is_absolute() || normal.empty() || *normal.begin() == "..") {
        fail(pathNode, "the PNG path '" + relative.string() +
                           "' must name a file inside the source's folder");
    }
    const fs::path file = folder_ / normal;
    std::error_code error;
    if (!fs::exists(file, error)) fail(pathNode, "the PNG file '" + file.string() + "' is missing");
    // Nor through a symbolic link that points elsewhere. Both absolute: a relative path
    // canonicalises to an absolute one only as far as it exists.
    const fs::path base =
        fs::weakly_canonical(fs::absolute(folder_.empty() ? "." : folder_), error);
    const fs::path target = fs::weakly_canonical(fs::absolute(file), error);
    // Compares the paths part by part. If the base is used up, the target lies below it. A
    // comparison as strings would also accept a folder "shows2" as being inside "shows".
    const auto [baseEnd, unused] =
        std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    (void)unused;
    if (baseEnd != base.end()) {
        fail(pathNode,
             "the PNG path '" + relative.string() + "' leads outside the source's folder");
    }
    try {
        pngsRead_.push_back(file);
        return files::decodePng(files::readFile(file, files::kMaxPngBytes, "PNG"));
    } catch (const std::exception& e) {
        // Whatever goes wrong while reading or decoding is reported at the line that names the
        // file, not as a bare error without a place.
        fail(pathNode, e.what());
    }
}

// A raw size: as given, or the PNG's where it stands in for it.
void Compiler::writeRawSize(const ClassSchema& schema, const FieldSchema& field,
                            const YAML::Node& value, const YAML::Node& node,
                            std::optional<int32_t> fromImage) {
    // A size may be left out only when a PNG gives it. No mark is set in that case, so a loader
    // error on these bytes is reported at the last mark before them.
    if (!value) {
        if (!fromImage) fail(node, std::string(schema.name) + " needs '" + field.name + "'");
        w_.int32(*fromImage);
        return;
    }
    mark(value);
    const int32_t v = int32(value, "an integer");
    // A size given beside a PNG has to agree with it, since the pixels written later are the PNG's
    // own.
    if (fromImage && v != *fromImage) {
        fail(value, std::string(field.name) + " is " + std::to_string(v) + " but the PNG's is " +
                        std::to_string(*fromImage));
    }
    w_.int32(v);
}

// A text: a plain string, or {hex: ...} for bytes that are not plain ASCII; none is empty.
void Compiler::writeText(const YAML::Node& value, const YAML::Node& node) {
    mark(value ? value : node);
    if (!value) {
        w_.string("");
    } else if (value.IsMap()) {
        checkKeys(value, {"hex"}, "a text");
        const std::string hex = scalarText(value["hex"], "hexadecimal bytes");
        if (hex.size() % 2) fail(value, "hexadecimal bytes come in pairs of digits");
        for (size_t i = 0; i < hex.size(); i += 2) {
            uint8_t b = 0;
            const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
            // from_chars stops at the first character that is no hexadecimal digit, so "4g" would
            // pass as 4 without the check of the end pointer. A 00 is refused because a zero byte
            // ends the text, as written after the loop, and one inside would cut it short.
            if (ec != std::errc() || end != hex.data() + i + 2 || b == 0) {
                fail(value, "expected hexadecimal bytes other than 00");
            }
            w_.byte(b);
        }
        w_.byte(0);
    } else {
        const std::string text = scalarText(value, "a text");
        // A quoted YAML string can hold a NUL through an escape, and it would end the text early
        // for the same reason as a 00 above.
        if (text.find('\0') != std::string::npos) fail(value, "a text may not contain NUL");
        w_.string(text);
    }
}

// Writes the type number, then the fields in the schema's order whatever order the source has them
// in, then the child count and the children. Keys are checked before the first byte goes out.
void Compiler::writeNode(const YAML::Node& node, const Section& section) {
    const YAML::Node classNode = node[std::string(kClassKey)];
    if (!classNode) fail(node, "a node needs a 'class'");
    const std::string className = scalarText(classNode, "a class name");
    const ClassSchema* schema = findClassByName(className);
    if (!schema) fail(classNode, "unknown class '" + className + "'");
    checkNodeKeys(node, *schema);

    mark(node);
    w_.int32(schema->typeId);

    // A pixel block comes from a PNG; its size may stand in for the two sizes before it.
    std::optional<files::RgbaImage> image;
    // The PNG is read ahead of the writing loop, because the sizes it may supply come before the
    // pixels in the stream.
    for (const FieldSchema& f : schema->fields) {
        if (f.kind == FieldKind::PixelBlock && node[f.name]) image = readPng(node[f.name]);
    }
    int32_t rawInts = 0;
    for (const FieldSchema& f : schema->fields) {
        const YAML::Node value = node[f.name];
        switch (f.kind) {
            case FieldKind::Parameter:
                writeParameter(f, value, node, section);
                break;
            case FieldKind::Int32:
                writeRawSize(*schema, f, value, node,
                             image ? std::optional(rawInts == 0 ? image->width : image->height)
                                   : std::nullopt);
                // Counts fields whether or not the source gave them; otherwise a width written by
                // hand would make the height be compared with the PNG's width.
                ++rawInts;
                break;
            case FieldKind::String:
                writeText(value, node);
                break;
            case FieldKind::PixelBlock:
                // Without a PNG no pixel bytes are written, and the sizes must then have been
                // given in the source.
                if (image) {
                    mark(value);
                    w_.raw(image->pixels);
                }
                break;
        }
    }

    // Only the count is written. Going on to writeTree would add a second count, and this node has
    // no nested list, as the caller has already checked.
    if (const YAML::Node follow = node[std::string(kChildrenFollowKey)]) {
        // Its children are the next entries of this list, written next by the caller.
        w_.int32(follow.as<int32_t>());
        return;
    }
    const YAML::Node children = node[std::string(kChildrenKey)];
    if (children && !children.IsSequence()) fail(children, "expected a list of child nodes");
    writeTree(children, node[std::string(kChildCountKey)], section);
}

// [SECTION] Parameters and curves

void Compiler::writeParameter(const FieldSchema& field, const YAML::Node& value,
                              const YAML::Node& owner, const Section& section) {
    // A parameter starts with one byte for its mode, and what follows depends on it: constant
    // values, one curve per component, or the item number of a link. A missing parameter is marked
    // at its owner, so errors still have a place.
    mark(value ? value : owner);
    const ParamKind kind = field.param;
    const int components = componentCount(kind);
    const bool scalar = components == 1;
    if (!value) {  // missing: the field's default
        w_.byte(kConstant);
        for (int32_t v : defaultConstant(field)) {
            if (kind == ParamKind::Color)
                w_.byte(static_cast<uint8_t>(v));
            else if (isIntegerKind(kind))
                w_.int32(v);
            else
                w_.fixed(v / 1024.0);
        }
        return;
    }
    if (value.IsMap()) {
        if (value["link"]) {
            checkKeys(value, {"link"}, "a link");
            const YAML::Node target = value["link"];
            // A link key with an empty value is allowed and writes -1 in place of an item number.
            // The test for null must come first, because itemOf accepts only a name.
            w_.byte(kLinked).int32(target.IsNull() ? -1 : itemOf(target, section, "link"));
            return;
        }
        if (value["mode"]) {
            checkKeys(value, {"mode"}, "a parameter");
            // Only numbers above kLinked are accepted, so this form cannot be used to write a
            // known mode without the data that belongs to it. Nothing follows the byte.
            w_.byte(static_cast<uint8_t>(integer(value["mode"], "a mode", kLinked + 1, 255)));
            return;
        }
        // Any other map is taken for a curve, and a single curve can drive only a single
        // component.
        if (!scalar)
            fail(value, "animate a vector per component: give a list with one curve per component");
        w_.byte(kAnimated);
        writeCurve(value);
        return;
    }
    if (value.IsSequence()) {
        if (scalar && kind != ParamKind::Color)
            fail(value, std::string("expected a ") + paramKindName(kind) + " value, not a list");
        if (static_cast<int>(value.size()) != components) {
            fail(value, std::string("a ") + paramKindName(kind) + " needs " +
                            std::to_string(components) + " components, found " +
                            std::to_string(value.size()));
        }
        // The mode byte applies to the whole parameter, so one curve in the list makes all
        // components animated. For [1, {keys: ...}, 3] three curves are written, the first and
        // last holding their number.
        const bool animated =
            std::any_of(value.begin(), value.end(), [](const YAML::Node& c) { return c.IsMap(); });
        w_.byte(animated ? kAnimated : kConstant);
        for (const YAML::Node& c : value) {
            if (!animated) {
                writeComponentConstant(kind, c);
            } else if (c.IsMap()) {
                writeCurve(c);
            } else {
                // A plain number among curves: a curve that holds it.
                const double held = kind == ParamKind::Color || isIntegerKind(kind)
                                        ? static_cast<double>(integer(c, "an integer", -8192, 8191))
                                        : fixedValue(c);
                // One key at time 0 with the mapper number 0 on both sides, the same as a written
                // curve gets when it leaves out before and after.
                w_.curve(0, 0, {KeyRecord{.time = 0, .value = held}});
            }
        }
        return;
    }
    w_.byte(kConstant);
    writeConstant(kind, value);
}

// Handles a parameter given as one plain value. Vector kinds end in the default case, since they
// need a list; a colour may be written either as text here or as a list of bytes.
void Compiler::writeConstant(ParamKind kind, const YAML::Node& value) {
    switch (kind) {
        case ParamKind::Float:
            writeFixed(value);
            break;
        case ParamKind::Int:
            w_.int32(int32(value, "an integer"));
            break;
        case ParamKind::Color: {
            const std::string text = scalarText(value, "a colour: \"#rrggbbaa\" or [r, g, b, a]");
            // Exactly nine characters, the # and eight digits, so the short form without alpha is
            // refused.
            if (text.size() != 9 || text[0] != '#')
                fail(value, "expected a colour \"#rrggbbaa\", found '" + text + "'");
            for (int i = 0; i < 4; ++i) {
                uint8_t b = 0;
                // Skips the # and two digits per component: in "#ff8000ff", i = 1 points at "80",
                // which gives 128.
                const char* at = text.data() + 1 + 2 * i;
                const auto [end, ec] = std::from_chars(at, at + 2, b, 16);
                if (ec != std::errc() || end != at + 2)
                    fail(value, "expected a colour \"#rrggbbaa\", found '" + text + "'");
                w_.byte(b);
            }
            break;
        }
        default:
            fail(value, std::string("expected a list for a ") + paramKindName(kind));
    }
}

// Writes one entry of a list whose length writeParameter has already compared with the kind. A
// colour entry is a byte, an integer entry is 32 bits, and the rest are fixed point.
void Compiler::writeComponentConstant(ParamKind kind, const YAML::Node& c) {
    switch (kind) {
        case ParamKind::Color:
            w_.byte(static_cast<uint8_t>(integer(c, "a colour byte", 0, 255)));
            break;
        case ParamKind::Vector2Int:
        case ParamKind::Vector3Int:
            w_.int32(int32(c, "an integer"));
            break;
        default:
            writeFixed(c);
            break;
    }
}

void Compiler::writeCurve(const YAML::Node& curve) {
    checkKeys(curve, {"before", "after", "keys"}, "a curve");
    const YAML::Node keys = curve["keys"];
    if (!keys) fail(curve, "a curve needs 'keys'");
    if (!keys.IsSequence()) fail(keys, "expected a list of keys");
    // Two marks split the curve: a loader error in the mapper numbers points at the curve, one in
    // the count at the list of keys. Each key then sets its own.
    mark(curve);
    w_.int32(curve["before"] ? nameIndex(curve["before"], kMapperNames, "mapper") : 0);
    w_.int32(curve["after"] ? nameIndex(curve["after"], kMapperNames, "mapper") : 0);
    mark(keys);
    w_.int32(static_cast<int32_t>(keys.size()));
    for (const YAML::Node& key : keys) writeKey(key);
}

void Compiler::writeKey(const YAML::Node& key) {
    mark(key);
    if (key.IsSequence()) {
        if (key.size() != 2) fail(key, "a short key is [time, value]; use a map for more");
        writeFixed(key[0]);
        writeFixed(key[1]);
        // Both forms of a key fill the same record, so the short one must write what it leaves
        // out: tension, continuity, bias, and the interpolation in and out.
        w_.fixed(0).fixed(0).fixed(0).byte(0).byte(0);
        return;
    }
    if (!key.IsMap()) fail(key, "expected a key: [time, value] or {time: ..., value: ..., ...}");
    checkKeys(key, {"time", "value", "tension", "continuity", "bias", "in", "out", "type"},
              "a key");
    for (const char* required : {"time", "value"}) {
        if (!key[required]) fail(key, std::string("a key needs '") + required + "'");
    }
    writeFixed(key["time"]);
    writeFixed(key["value"]);
    // The order of this list is the order in the stream; changing it would swap the three values
    // without any error here.
    for (const char* field : {"tension", "continuity", "bias"}) {
        if (key[field])
            writeFixed(key[field]);
        else
            w_.fixed(0);
    }
    // The type key sets both sides at once, and in or out then overrides its own side. With a type
    // and an out, the incoming side takes the type and the outgoing side takes out. With none of
    // the three both are 0.
    const int both = key["type"] ? nameIndex(key["type"], kInterpolationNames, "interpolation") : 0;
    w_.byte(static_cast<uint8_t>(
        key["in"] ? nameIndex(key["in"], kInterpolationNames, "interpolation") : both));
    w_.byte(static_cast<uint8_t>(
        key["out"] ? nameIndex(key["out"], kInterpolationNames, "interpolation") : both));
}

// [SECTION] Cross links, timeline and bindings

void Compiler::writeCrossLinks(const YAML::Node& links, const Section& section) {
    if (links && !links.IsSequence()) fail(links, "expected a list of cross links");
    // The count is written even without any links, since it has its fixed place between the nodes
    // and the timeline.
    w_.int32(static_cast<int32_t>(links ? links.size() : 0));
    if (!links) return;
    for (const YAML::Node& link : links) {
        if (!link.IsMap()) fail(link, "expected {consumer: NAME, producer: NAME, position: N}");
        checkKeys(link, {"consumer", "producer", "position"}, "a cross link");
        for (const char* required : {"consumer", "producer", "position"}) {
            if (!link[required]) fail(link, std::string("a cross link needs '") + required + "'");
        }
        mark(link);
        // The stream's order is consumer, producer, position. The position is passed on as any
        // 32-bit integer, without a look at what the consumer can take.
        w_.int32(itemOf(link["consumer"], section, "cross link consumer"));
        w_.int32(itemOf(link["producer"], section, "cross link producer"));
        w_.int32(int32(link["position"], "an input position"));
    }
}

void Compiler::writeTimeline(const YAML::Node& tracks, const YAML::Node& length,
                             const Section& section) {
    if (tracks && !tracks.IsSequence()) fail(tracks, "expected a list of tracks");
    if (tracks) {
        for (const YAML::Node& track : tracks) {
            if (!track.IsSequence()) fail(track, "expected a track: a list of clips");
            // The timeline has no count of tracks: each track begins with its number of clips, and
            // a 0 ends the list. An empty track would therefore be read as the end.
            if (track.size() == 0) fail(track, "a track needs at least one clip");
            mark(track);
            w_.int32(static_cast<int32_t>(track.size()));
            for (const YAML::Node& clip : track) {
                if (!clip.IsMap()) fail(clip, "expected {node: NAME, start: S, end: E}");
                checkKeys(clip, {"node", "start", "end", "offset", "scale", "inert"}, "a clip");
                for (const char* required : {"node", "start", "end"}) {
                    if (!clip[required]) fail(clip, std::string("a clip needs '") + required + "'");
                }
                mark(clip);
                w_.int32(itemOf(clip["node"], section, "clip"));
                writeClipTimes(clip);
                if (clip["offset"])
                    writeFixed(clip["offset"]);
                else
                    w_.fixed(0);
                if (clip["scale"])
                    writeFixed(clip["scale"]);
                else
                    w_.fixed(1);
            }
        }
    }
    // The length must come after the source's tracks and directly before the closing 0, because it
    // is recognised as the last track.
    if (length) writeLengthMarker(length, section);
    w_.int32(0);
}

// A clip that ends where it starts never shows, and the stream states a show's length with such
// a clip: one in a source is a mistake, or (inert: true) kept from a stream so that it comes
// back exactly.
void Compiler::writeClipTimes(const YAML::Node& clip) {
    // Both times are rounded to 1/1024 before they are compared. A clip from 1 to 1.0002 ends at
    // 1024.2 steps, rounded to 1024, so it counts as ending where it starts.
    const double start = fixedValue(clip["start"]), end = fixedValue(clip["end"]);
    const YAML::Node inert = clip["inert"];
    if (inert && scalarText(inert, "true") != "true") fail(inert, "expected true");
    if (start == end && !inert)
        fail(clip["end"],
             "a clip that ends where it starts never shows; give it an end after its start (a "
             "show's length is stated with 'length:' at the top level)");
    if (inert && start != end) fail(inert, "only a clip that ends where it starts is inert");
    w_.fixed(start);
    w_.fixed(end);
}

// The length as the stream states it: a last track of one inert clip (stream_records.h).
void Compiler::writeLengthMarker(const YAML::Node& length, const Section& section) {
    const double seconds = fixedValue(length);
    // Tested after rounding, so a length of 0.0004 seconds, which is 0.41 steps, becomes 0 and is
    // refused too.
    if (!(seconds > 0)) fail(length, "give the show's length in seconds, above 0");
    if (section.count < kLengthMarkerItem)
        fail(length, "a stated length needs a node: the stream keeps it on a clip of the first");
    mark(length);
    const ClipRecord marker = lengthMarker(static_cast<int32_t>(std::lround(seconds * 1024.0)));
    // Follows the layout of an ordinary track in writeTimeline: the number of clips, the item,
    // then start, end, offset and scale. The two must change together.
    w_.int32(1).int32(marker.item);
    for (const int32_t steps : {marker.start, marker.end, marker.offset, marker.scale})
        w_.fixed(steps / 1024.0);
}

// Entries have no names in the stream, only places: first the roles in the order of kBindingRoles,
// then the screen entries, then the extra ones. Source order does not matter.
void Compiler::writeBindings(const YAML::Node& bindings, const Section& section) {
    if (!bindings) {
        w_.int32(0);
        return;
    }
    if (!bindings.IsMap()) fail(bindings, "expected a map of bindings by role");
    std::vector<std::string_view> keys;
    for (const BindingRole& role : kBindingRoles) keys.push_back(role.name);
    for (const BindingRole& role : kScreenBindingRoles) keys.push_back(role.name);
    keys.push_back("extra");
    checkKeys(bindings, keys, "the bindings");
    const YAML::Node extra = bindings["extra"];
    if (extra && !extra.IsSequence()) fail(extra, "expected a list of item numbers");
    // The screen entries sit at fixed places after the six, so a height needs a width before it.
    const YAML::Node screenWidth = bindings[std::string(kScreenBindingRoles[0].name)];
    const YAML::Node screenHeight = bindings[std::string(kScreenBindingRoles[1].name)];
    if (screenHeight && !screenWidth)
        fail(screenHeight, "'screenHeight' needs 'screenWidth' beside it");
    mark(bindings);
    const int32_t screenCount = screenHeight ? 2 : screenWidth ? 1 : 0;
    // The count covers all three groups: with six roles, a screen width and three extra items it
    // is 6 + 1 + 3 = 10.
    w_.int32(static_cast<int32_t>(kBindingRoles.size()) + screenCount +
             static_cast<int32_t>(extra ? extra.size() : 0));
    for (const BindingRole& role : kBindingRoles) {
        const YAML::Node target = bindings[std::string(role.name)];
        // Leaving out the bindings altogether is allowed, but once the map is there each of these
        // roles must be in it, since a gap would shift the entries after it.
        if (!target) fail(bindings, "the bindings need '" + std::string(role.name) + "'");
        mark(target);
        w_.int32(itemOf(target, section, "binding"));
    }
    for (const YAML::Node& target : {screenWidth, screenHeight}) {
        if (!target) continue;
        mark(target);
        w_.int32(itemOf(target, section, "binding"));
    }
    if (extra) {
        // Extra entries are plain item numbers, not names, and are written without being compared
        // with the number of nodes.
        for (const YAML::Node& item : extra) w_.int32(int32(item, "an item number"));
    }
}

// [SECTION] Entry points

std::vector<uint8_t> Compiler::compile(const YAML::Node& root) {
    if (!root.IsMap())
        fail(root,
             "a show source is a map with 'nodes' and optionally 'loading', "
             "'crossLinks', 'timeline', 'length' and 'bindings'");
    checkKeys(root,
              {"loading", "nodes", "nodeCount", "crossLinks", "timeline", "length", "bindings"},
              "the show");

    if (const YAML::Node loading = root["loading"]) {
        if (!loading.IsMap()) fail(loading, "expected a map with 'nodes' and 'crossLinks'");
        checkKeys(loading, {"nodes", "nodeCount", "crossLinks"}, "the loading screen");
        // The loading screen has its own section and its own set of names, so both graphs may use
        // the same name for different nodes.
        Section preamble;
        std::set<std::string> seen;
        // Names come first, then nodes: a link inside the tree may refer to an item that has not
        // been written yet.
        collectNames(loading["nodes"], preamble, seen);
        map_.loadingNames = preamble.namesByItem();
        mark(loading);
        w_.int32(GraphLoader::kPreambleMarker);
        writeTree(loading["nodes"], loading["nodeCount"], preamble);
        writeCrossLinks(loading["crossLinks"], preamble);
    }
    Section main;
    std::set<std::string> seen;
    collectNames(root["nodes"], main, seen);
    map_.names = main.namesByItem();
    // Not necessarily 0, because a loading screen comes first in the stream. The value written
    // next only holds the place until the length is known.
    const size_t lengthAt = w_.size();
    w_.int32(0);
    writeTree(root["nodes"], root["nodeCount"], main);
    writeCrossLinks(root["crossLinks"], main);
    writeTimeline(root["timeline"], root["length"], main);
    writeBindings(root["bindings"], main);
    // The length counts its own four bytes and leaves out the loading screen: with the word at 40
    // and the end at 140, it is 100. The patch overwrites in place, so the offsets in map_ stay
    // right.
    w_.patchInt32(lengthAt, static_cast<int32_t>(w_.size() - lengthAt));

    // The loader's own rules (cycles, curves, bindings of the wrong kind...), reported at the
    // source position that wrote the offending bytes.
    try {
        GraphLoader loader(w_.bytes, DisplaySettings{});
        loader.readStream();
        // The loader found a length that the source did not state with its key, so it was written
        // by hand as a last track. The timeline therefore has at least one track to point at.
        if (loader.graph().lengthStated && !root["length"]) {
            const YAML::Node tracks = root["timeline"];
            fail(tracks[tracks.size() - 1],
                 "a last track of one inert clip on the first node states the show's length; "
                 "write 'length:' at the top level instead");
        }
    } catch (const StreamError& e) {
        // The loader knows only byte offsets; the marks set while writing turn them back into a
        // line and column.
        const SourcePosition at = map_.at(e.offset());
        throw SourceError(file_, at.line, at.column, e.reason());
    }
    // Empties the writer, so nothing may be read from w_ after this.
    return std::move(w_.bytes);
}

}  // namespace

// Both output pointers may be null, and they are filled only when compilation succeeds. After an
// exception they hold what they held before.
std::vector<uint8_t> compileShow(const std::string& text, const std::filesystem::path& sourcePath,
                                 std::vector<std::filesystem::path>* pngsRead,
                                 SourceMap* sourceMap) {
    // Aliases, nesting, duplicate keys and extra documents are checked on the parser's events,
    // before a node is built.
    checkSourceShape(text, sourcePath.string());
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        // Takes msg and not what(), because yaml-cpp's what() already contains a position and
        // SourceError adds its own, counted from 1.
        throw SourceError(sourcePath.string(), e.mark.line + 1, e.mark.column + 1, e.msg);
    }
    // PNG names are resolved against the folder of the source, not the current folder. The path is
    // used for that and for messages; the text itself comes from the caller.
    Compiler compiler(sourcePath.string(), sourcePath.parent_path());
    try {
        std::vector<uint8_t> bytes = compiler.compile(root);
        if (pngsRead) *pngsRead = compiler.pngsRead();
        if (sourceMap) {
            *sourceMap = compiler.takeSourceMap();
            // The compiler fills in the marks and names only, so the file name is added here.
            sourceMap->file = sourcePath.string();
        }
        return bytes;
    } catch (const YAML::Exception& e) {
        // yaml-cpp can also throw while compile reads the nodes, for example when converting a
        // value, and such errors must reach the caller as SourceError like the rest.
        throw SourceError(sourcePath.string(), e.mark.line + 1, e.mark.column + 1, e.msg);
    }
}

std::vector<uint8_t> compileShowFile(const std::filesystem::path& sourcePath,
                                     std::vector<std::filesystem::path>* pngsRead,
                                     SourceMap* sourceMap) {
    // Reading is limited to kMaxSourceBytes. The bytes go on unchanged as text, and the same path
    // then serves for messages and for finding the PNGs.
    const std::vector<uint8_t> bytes =
        files::readFile(sourcePath, files::kMaxSourceBytes, "show source");
    return compileShow(std::string(bytes.begin(), bytes.end()), sourcePath, pngsRead, sourceMap);
}

}  // namespace qf::authoring
