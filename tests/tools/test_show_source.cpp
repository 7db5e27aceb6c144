// Show sources: the compiler's errors, exact round trips through the decompiler, and the
// documented example.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "atomic_file.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "core/stream_reader.h"
#include "show_source.h"
#include "support/random_show.h"

namespace {

using namespace qf;
using namespace qf::authoring;
using namespace qf::files;
namespace fs = std::filesystem;

// A scratch folder with the sources and PNGs of one test.
class ShowSource : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qf_show_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "art");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The path handed over names no file on disk. It supplies the prefix of error texts and the
    // folder in which PNG paths are looked up, so the tests put their PNGs under dir_.
    std::vector<uint8_t> compile(const std::string& text) {
        return compileShow(text, dir_ / "show.yaml");
    }
    // Decompiles into the scratch folder (PNGs included) and compiles the result again.
    std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& stream) {
        const DecompiledShow show = decompileStream(stream, "show");
        // The PNGs must be on disk before the source is compiled, because the compiler opens each
        // one while it writes the node that names it.
        for (const auto& png : show.pngs) writeFileAtomically(dir_ / png.name, png.bytes);
        return compile(show.source);
    }

    fs::path dir_;
};

// A PNG whose header claims width x height (1-bit grey), with one tiny compressed row: what a
// hostile source can name to make the compiler allocate gigabytes.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Appends one chunk in PNG order: big-endian data length, four-letter type, data, CRC. A
    // 13-byte header gets the length bytes 00 00 00 0d, and an empty chunk gets four zero bytes.
    auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(data.size() >> shift));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        // The CRC covers the type and the data but not the length, which is why body is built
        // apart from png. With a right CRC the size in the header remains the thing to refuse.
        const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(crc >> shift));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(v >> shift));
    // After the eight size bytes come bit depth 1 and zeros for colour type, compression, filter
    // and interlace, which makes the 13 bytes an IHDR holds.
    header.insert(header.end(), {1, 0, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    chunk("IEND", {});
    return png;
}

// Lists that each name the one before twice: a 20-line source that aliases would expand to
// millions of clips.
std::string aliasBomb() {
    std::string source = "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n";
    source += "  - &l0 [{node: t, start: 0, end: 1}, {node: t, start: 1, end: 2}]\n";
    for (int i = 1; i < 20; ++i)
        source += "  - &l" + std::to_string(i) + " [*l" + std::to_string(i - 1) + ", *l" +
                  std::to_string(i - 1) + "]\n";
    return source;
}

TEST_F(ShowSource, ErrorsNameTheLineColumnAndWhatWasExpected) {
    // A 1 x 1 PNG for the pixel cases.
    writeFileAtomically(dir_ / "art" / "dot.png",
                        std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
    writeFileAtomically(dir_ / "art" / "huge.png", pngClaiming(16384, 16384));
    fs::create_symlink("/etc/hostname", dir_ / "art" / "away.png");
    struct Case {
        const char* name;
        std::string source;
        int line, column;
        const char* message;
    } cases[] = {
        {"unknown class", "nodes:\n  - class: Mutiply\n", 2, 12, "unknown class 'Mutiply'"},
        {"unknown field", "nodes:\n  - class: Clamp\n    mni: 0\n", 3, 5,
         "Clamp has no field 'mni' (its fields: min, max)"},
        {"wrong kind", "nodes:\n  - {class: Clamp, min: [1, 2]}\n", 2, 25,
         "expected a Float value, not a list"},
        {"not a number", "nodes:\n  - {class: Clamp, min: big}\n", 2, 25,
         "expected a number, found 'big'"},
        {"vector length", "nodes:\n  - {class: Sum, range: [1, 2, 3]}\n", 2, 25,
         "needs 2 components, found 3"},
        {"bad colour", "nodes:\n  - {class: Canvas, width: 1, height: 1, fill: \"#12\"}\n", 2, 48,
         "expected a colour"},
        {"missing name", "nodes:\n  - {class: FloatOperator, value: {link: nobody}}\n", 2, 42,
         "no node is named 'nobody'"},
        {"name used twice",
         "nodes:\n  - {class: LocalTime, name: t}\n  - {class: LocalTime, name: t}\n", 3, 30,
         "the name 't' is used twice"},
        {"cyclic link", "nodes:\n  - {class: Clamp, name: c, min: {link: c}}\n", 2, 34,
         "makes the graph cyclic"},
        {"cyclic cross link",
         "nodes:\n  - class: Multiply\n    name: a\n    children:\n      - {class: Multiply, name: "
         "b}\n"
         "crossLinks:\n  - {consumer: b, producer: a, position: 0}\n",
         7, 5, "makes the graph cyclic"},
        {"curve without keys", "nodes:\n  - {class: FloatOperator, value: {keys: []}}\n", 2, 42,
         "no keys"},
        {"keys out of order",
         "nodes:\n  - {class: FloatOperator, value: {keys: [[1, 0], [0, 1]]}}\n", 2, 51,
         "is not after"},
        {"fixed point range", "nodes:\n  - {class: FloatOperator, value: 9000}\n", 2, 35,
         "outside -8192 ... 8191.999"},
        {"missing png", "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: art/none.png}}\n", 2,
         46, "/art/none.png' is missing"},
        {"damaged png", "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: art/dot.png}}\n", 2,
         46, "PNG"},
        {"png outside the folder",
         "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: ../x.png}}\n", 2, 46,
         "inside the source's folder"},
        {"png through a link outside",
         "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: art/away.png}}\n", 2, 46,
         "leads outside the source's folder"},
        {"absolute png path",
         "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: /etc/passwd}}\n", 2, 46,
         "inside the source's folder"},
        {"unknown mapper",
         "nodes:\n  - {class: FloatOperator, value: {before: loop, keys: [[0, 1]]}}\n", 2, 44,
         "unknown mapper 'loop'"},
        {"too few bindings", "nodes:\n  - {class: LocalTime, name: t}\nbindings: {samples: t}\n", 3,
         11, "the bindings need 'aspect'"},
        {"binding of the wrong kind",
         "nodes:\n  - {class: LocalTime, name: t}\nbindings: {samples: t, aspect: t, msLinear: t, "
         "quality: t, "
         "vertexTextures: t, audio: t}\n",
         3, 86, "not an array operator"},
        {"yaml syntax", "nodes:\n  - {class: LocalTime\n", 3, 1, ""},
        {"empty track", "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n  - []\n", 4, 5,
         "at least one clip"},
        // A clip that never shows, and the length the stream states with one.
        {"clip that ends where it starts",
         "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n  - - {node: t, start: 2, end: 2}\n",
         4, 32,
         "a clip that ends where it starts never shows; give it an end after its start (a "
         "show's length is stated with 'length:' at the top level)"},
        {"clip shorter than a step",
         "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n  - - {node: t, start: 1.0001, "
         "end: 1.0002}\n",
         4, 37, "a clip that ends where it starts never shows"},
        {"inert clip that shows",
         "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n  - - {node: t, start: 0, end: 2, "
         "inert: true}\n",
         4, 42, "only a clip that ends where it starts is inert"},
        {"inert clip read as the length",
         "nodes:\n  - {class: LocalTime, name: t}\ntimeline:\n  - - {node: t, start: 2, end: 2, "
         "inert: true}\n",
         4, 5, "states the show's length; write 'length:' at the top level instead"},
        {"length of 0", "nodes:\n  - {class: LocalTime}\nlength: 0\n", 3, 9,
         "give the show's length in seconds, above 0"},
        {"length without nodes", "length: 5\n", 1, 9, "a stated length needs a node"},
        // Author mistakes that YAML readers let pass.
        {"duplicate key", "nodes:\n  - {class: Canvas, width: 4, width: 5, height: 2}\n", 2, 31,
         "the key 'width' is given twice in this map (first on line 2)"},
        {"second document", "nodes:\n  - {class: LocalTime}\n---\nnodes: []\n", 3, 1,
         "a second YAML document begins here"},
        // Hostile sources: each is refused before it costs memory or time.
        {"alias bomb", aliasBomb(), 19, 17, "aliases expand the source beyond 1000000 nodes"},
        {"alias inside itself", "nodes: &n [{class: LocalTime}, *n]\n", 1, 32,
         "used inside the node it names"},
        {"nesting too deep", "nodes: " + std::string(500, '[') + std::string(500, ']') + "\n", 1,
         407, "nest more than 400 deep"},
        {"png bomb", "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: art/huge.png}}\n", 2, 46,
         "PNG of 16384 x 16384 is larger than a bitmap may be (4096 x 4096)"},
        // Children that follow their parent in its list.
        {"following children missing",
         "nodes:\n  - {class: LocalTime, childrenFollow: 2}\n  - {class: LocalTime}\n", 2, 40,
         "the list ends before all 2 children that follow this node"},
        {"children nested and following",
         "nodes:\n  - {class: LocalTime, childrenFollow: 1, children: [{class: LocalTime}]}\n  - "
         "{class: LocalTime}\n",
         2, 40, "either nested or following"},
    };
    for (const Case& c : cases) {
        try {
            compile(c.source);
            ADD_FAILURE() << c.name << ": compiled";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
            EXPECT_EQ(e.column(), c.column) << c.name << ": " << e.what();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind((dir_ / "show.yaml").string() + ":", 0), 0u)
                << e.what();
        }
    }
}

TEST_F(ShowSource, FixedPointValuesRoundToTheNearestStep) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {{"0.0004", 0.0f},
                 {"0.0005", 1.0f / 1024},
                 {"1.3", 1331.0f / 1024},
                 {"-8192", -8192.0f},
                 {"8191.999", 8191.9990234375f}};
    for (const Case& c : cases) {
        const auto bytes =
            compile(std::string("nodes:\n  - {class: FloatOperator, value: ") + c.text + "}\n");
        GraphLoader loader(bytes, {});
        loader.load();
        // Item numbers start at 1, so the single node of the source is item 1.
        EXPECT_EQ(asScalar(loader.graph().item(1))->getValue(), c.expected) << c.text;
    }
}

TEST_F(ShowSource, DecompilingAndCompilingGivesTheSameBytes) {
    int checked = 0;
    // The seed fixes the whole input, so a failure can be repeated from the number in its message.
    // The second argument runs through 1 to 40 as the seeds advance.
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        // Every third show has raw bitmaps without pixels; three end in a tree far deeper than
        // YAML nests, the deepest near the loader's limit.
        qf::testing::EdgeShapes edges;
        edges.emptyBitmaps = seed % 3 == 0;
        // Seed 120 is also a multiple of 3, so the deepest chain is combined with the bitmaps that
        // have no pixels.
        edges.deepChain = seed == 40 ? 300 : seed == 80 ? 1000 : seed == 120 ? 3900 : 0;
        const auto stream = qf::testing::randomShow(seed, 1 + static_cast<int>(seed % 40), edges);
        // The loader reads the generated stream first, so a fault of the generator is reported as
        // such and not as a failed round trip.
        try {
            GraphLoader loader(stream, {});
            loader.readStream();
        } catch (const StreamError& e) {
            FAIL() << "seed " << seed << " made an invalid stream: " << e.what();
        }
        // An ASSERT ends the test at the first seed that differs, whereas the corpus loop below
        // uses EXPECT and goes on to the next file.
        ASSERT_EQ(roundTrip(stream), stream) << "seed " << seed;
        ++checked;
    }
    // The loader's fuzz corpus, where its inputs are valid streams.
    for (const auto& entry : fs::directory_iterator(QF_FUZZ_CORPUS)) {
        const std::vector<uint8_t> stream = readFile(entry.path());
        try {
            GraphLoader loader(stream, {});
            loader.readStream();
        } catch (const StreamError&) {
            continue;
        }
        EXPECT_EQ(roundTrip(stream), stream) << entry.path();
        ++checked;
    }
    // The seeds alone give exactly 120, so this holds only if at least one corpus file was a valid
    // stream. An empty corpus, or one with nothing but invalid files, fails here.
    EXPECT_GT(checked, 120);
}

// A tree `depth` levels deep, built without recursion: each level a LocalTime whose children
// are `leaves` constants and then the next level; a clip plays the deepest node.
std::vector<uint8_t> deepShow(int depth, int leaves) {
    StreamWriter w;
    // The first 0 holds the place of the stream length, which is patched at the end; the 1 is the
    // number of top-level nodes.
    w.int32(0).int32(1);
    for (int level = 0; level < depth; ++level) {
        // The child count comes before the children, so it must already include the next level.
        // The last level has no next one and counts its leaves alone.
        w.int32(type_id::LocalTime).int32(leaves + (level + 1 < depth ? 1 : 0));
        // Leaves are written before the next level, because a node's children follow it in order
        // and the next level is the last child. Each leaf is a type, a constant from 0 to 99 and a
        // child count of 0.
        for (int i = 0; i < leaves; ++i)
            w.int32(type_id::FloatOperator).constFloat(level % 100).int32(0);
    }
    // Items are numbered in stream order and each level takes leaves + 1 of them. With depth 300
    // and 2 leaves the levels start at items 1, 4, 7 and so on, and the deepest is 1 + 299 * 3 =
    // 898.
    const int32_t deepest = 1 + (depth - 1) * (leaves + 1);
    w.int32(0);                                                     // cross links
    w.int32(1).int32(deepest).fixed(0).fixed(1).fixed(0).fixed(1);  // one track, one clip
    w.int32(0).int32(0);                                            // end of timeline, bindings
    // The length counts from its own field at offset 0, so it is the full size of the stream.
    w.patchInt32(0, static_cast<int32_t>(w.size()));
    return w.bytes;
}

// `nodes` LocalTime nodes and the given tracks.
std::vector<uint8_t> withTracksOn(int nodes,
                                  const std::vector<std::vector<qf::testing::ClipRecord>>& tracks) {
    qf::testing::ShowBuilder show;
    for (int i = 0; i < nodes; ++i) show.add(type_id::LocalTime);
    for (const auto& track : tracks) show.track(track);
    return show.build();
}
std::vector<uint8_t> withTracks(const std::vector<std::vector<qf::testing::ClipRecord>>& tracks) {
    return withTracksOn(2, tracks);
}

// Shapes at the edges of what the loader takes: a raw bitmap without pixels, trees far deeper
// than a YAML reader nests, which the source gives with childrenFollow, and clips that never
// show (the length marker among them).
TEST_F(ShowSource, EveryShapeTheLoaderTakesRoundTrips) {
    qf::testing::ShowBuilder empty;
    empty.add(type_id::ExternalBitmapRAW, StreamWriter().int32(0).int32(0));
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } shapes[] = {
        {"0 x 0 raw bitmap", empty.build()},
        {"chain of 300", deepShow(300, 0)},
        {"chain of 3998", deepShow(3998, 0)},
        {"300 levels with leaves", deepShow(300, 2)},
        {"a stated length", withTracks({{{2, 0, 30}}, {{1, 24.5, 24.5}}})},
        {"a stated length off the millisecond", withTracks({{{1, 0.0009765625, 0.0009765625}}})},
        {"clips that never show",
         withTracks({{{1, 40, 40}}, {{2, 0, 10}, {1, 5, 5, 1, 2}}, {{2, 7, 7}}})},
    };
    for (const auto& shape : shapes) {
        try {
            GraphLoader loader(shape.stream, {});
            loader.readStream();
        } catch (const StreamError& e) {
            FAIL() << shape.name << " is not a valid stream: " << e.what();
        }
        try {
            EXPECT_EQ(roundTrip(shape.stream), shape.stream) << shape.name;
        } catch (const std::exception& e) {
            ADD_FAILURE() << shape.name << ": " << e.what();
        }
    }
    // Nested children stay readable: the decompiler nests the first levels.
    const DecompiledShow shallow = decompileStream(deepShow(5, 1), "show");
    EXPECT_EQ(shallow.source.find("childrenFollow"), std::string::npos) << shallow.source;
}

// A length comes back as typed, and the stream keeps it where a reader that does not know it
// sees a last track of one clip that never shows.
TEST_F(ShowSource, AStatedLengthComesBackAsWritten) {
    const std::string source =
        "nodes:\n  - {class: LocalTime, name: t}\nlength: 24.5\ntimeline:\n  - - {node: t, "
        "start: 0, end: 30}\n";
    const std::vector<uint8_t> stream = compile(source);
    const DecompiledShow back = decompileStream(stream, "show");
    EXPECT_NE(back.source.find("length: 24.5\ntimeline:"), std::string::npos) << back.source;
    EXPECT_EQ(compile(back.source), stream);
    EXPECT_EQ(stream, withTracksOn(1, {{{1, 0, 30}}, {{1, 24.5, 24.5}}}));
    for (const char* typed : {"161.4", "0.001", "8191.999", "3"}) {
        const std::string text = std::string("nodes:\n  - {class: LocalTime}\nlength: ") + typed;
        EXPECT_NE(decompileStream(compile(text), "show")
                      .source.find(std::string("length: ") + typed + "\n"),
                  std::string::npos)
            << typed;
    }
}

TEST_F(ShowSource, TheDocumentedExampleCompilesAndRoundTrips) {
    const std::vector<uint8_t> doc = readFile(QF_SHOW_FORMAT_DOC);
    const std::string text(doc.begin(), doc.end());
    // The match results point into text, so text must outlive m. The pattern uses [\s\S] because a
    // dot does not match line breaks, and the lazy repeat stops at the first closing fence instead
    // of the last one in the document.
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(text, found,
                          std::regex("## A complete example\\s+```yaml\\n([\\s\\S]*?)```"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << "no example in the document";
    const auto stream = compile(m[1].str());
    GraphLoader loader(stream, {});
    loader.load();
    // One binding for each of the six roles a source has to give, so the example names no screen
    // sizes and no extra items.
    EXPECT_EQ(loader.graph().stats.bindings, 6);
    EXPECT_EQ(roundTrip(stream), stream);
}

// The class reference gives each field's default as a source would write it: writing it must
// compile to what leaving the field out does, and a size said to be required must be.
TEST_F(ShowSource, TheReferencesDefaultsAreWhatALeftOutFieldGives) {
    // Runs over the schema table, so a class added there is covered without a change here.
    for (const ClassSchema& cls : allClasses()) {
        std::string sizes;
        // The compiler refuses a node without its integer fields, so each source supplies them as
        // 0. A class with a width and a height gets ", width: 0, height: 0" added to its node.
        for (const FieldSchema& f : cls.fields)
            if (f.kind == FieldKind::Int32) sizes += std::string(", ") + f.name + ": 0";
        const std::string node = std::string("nodes:\n  - {class: ") + cls.name;
        const std::vector<uint8_t> leftOut = compile(node + sizes + "}\n");
        for (const FieldSchema& f : cls.fields) {
            const std::string written = fieldDefault(cls, f);
            const std::string where = std::string(cls.name) + "." + f.name + ": " + written;
            if (f.kind == FieldKind::Parameter || f.kind == FieldKind::String) {
                // Equal bytes show that the documented default is what the compiler writes for a
                // missing field, down to the mode byte of a parameter.
                EXPECT_EQ(compile(node + sizes + ", " + f.name + ": " + written + "}\n"), leftOut)
                    << where;
            } else if (written == "required") {
                // Leaves out every size, so the compile must fail on a class that has one.
                EXPECT_THROW(compile(node + "}\n"), SourceError) << where;
            }
        }
    }
}

// A field a source leaves out takes what a person means by leaving it out, written into the
// stream: the same bytes as giving that value. Zero would leave the first picture black or
// hand GL an enumerant that is none.
TEST_F(ShowSource, ALeftOutFieldTakesItsClassesNaturalDefault) {
    const struct {
        const char* node;
        const char* field;
        const char* value;
    } cases[] = {
        {"Layer2D", "scale", "[1, 1]"},
        {"Layer2D", "color", "\"#ffffffff\""},
        {"Layer2D", "srcRgbFactor", "770"},  // GL_SRC_ALPHA
        {"Layer2D", "srcAlphaFactor", "770"},
        {"Layer2D", "dstRgbFactor", "771"},  // GL_ONE_MINUS_SRC_ALPHA
        {"Layer2D", "dstAlphaFactor", "771"},
        {"Camera", "zoom", "[1, 1]"},
        {"Camera", "fieldOfView", "45"},
        {"Camera", "nearPlane", "0.1"},
        {"Camera", "farPlane", "100"},
        {"SceneTransform", "scale", "[1, 1, 1]"},
        {"MeshTransform", "scale", "[1, 1, 1]"},
        {"SplineTransform", "scale", "[1, 1, 1, 1]"},
        {"PointLight", "intensity", "[1, 1, 1]"},
        {"PointLight", "attenuation", "[1, 0, 0]"},
        {"PointLight", "enabled", "1"},
        {"SpotLight", "intensity", "[1, 1, 1]"},
        {"DrawStyle", "alphaFunc", "516"},  // GL_GREATER
        {"DrawStyle", "lineWidth", "1"},
        {"BitmapToRender", "magFilter", "9729"},  // GL_LINEAR
        {"BitmapToRender", "minFilter", "9987"},  // GL_LINEAR_MIPMAP_LINEAR
        {"Fog", "fogMode", "2048"},               // GL_EXP
        {"SetTexture", "wrapS", "10497"},         // GL_REPEAT
        {"ZBuffer", "depthFunc", "513"},          // GL_LESS
        {"Material", "blendSrcRgb", "770"},
        {"Material", "diffuse", "\"#ccccccff\""},
        {"ChannelMixer", "mulA", "[0, 0, 0, 1]"},
        {"Text", "color", "\"#ffffffff\""},
        {"Blur", "strength", "16"},
        {"Clamp", "max", "1"},
        {"Cube", "segments", "[2, 2, 2]"},
    };
    for (const auto& c : cases) {
        const std::string node = std::string("nodes:\n  - {class: ") + c.node;
        EXPECT_EQ(compile(node + "}\n"), compile(node + ", " + c.field + ": " + c.value + "}\n"))
            << c.node << "." << c.field;
    }
}

// The decompiler leaves out exactly the fields at their default: a zero where the default is
// not zero is written, so both come back to the same bytes.
TEST_F(ShowSource, DecompilingLeavesOutOnlyTheFieldsAtTheirDefault) {
    const auto stream = compile(
        "nodes:\n  - {class: Layer2D}\n  - {class: Layer2D, scale: [0, 0], srcRgbFactor: 0}\n");
    const DecompiledShow show = decompileStream(stream, "show");
    EXPECT_EQ(show.source,
              "nodes:\n  - class: Layer2D\n  - class: Layer2D\n    scale: [0, 0]\n"
              "    srcRgbFactor: 0\n");
    EXPECT_EQ(roundTrip(stream), stream);
}

// Only a relative source path: its folder is the current one, where nothing by that name is.
TEST_F(ShowSource, AMissingPngBesideARelativeSourceIsCalledMissing) {
    try {
        compileShow("nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: qf_no_such.png}}\n",
                    "show.yaml");
        ADD_FAILURE() << "compiled";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.message(), "the PNG file 'qf_no_such.png' is missing") << e.what();
    }
}

TEST_F(ShowSource, PixelsComeFromAPngBesideTheSource) {
    const std::vector<uint8_t> stream = [] {
        qf::testing::ShowBuilder show;
        qf::testing::StreamWriter raw;
        raw.int32(3).int32(2);
        // 3 x 2 pixels of 4 bytes make 24 bytes. The factor 11 gives each byte its own value, up
        // to 23 * 11 = 253, so swapped channels, rows or columns would show in the comparison.
        for (int i = 0; i < 24; ++i) raw.byte(static_cast<uint8_t>(i * 11));
        show.add(type_id::ExternalBitmapRAW, raw);
        return show.build();
    }();
    const DecompiledShow show = decompileStream(stream, "scene");
    ASSERT_EQ(show.pngs.size(), 1u);
    EXPECT_EQ(show.pngs[0].name, "scene.item1.png");
    EXPECT_NE(show.source.find("{png: scene.item1.png}"), std::string::npos) << show.source;
    writeFileAtomically(dir_ / "art" / "scene.item1.png", show.pngs[0].bytes);
    // Width and height come from the PNG when they are left out.
    EXPECT_EQ(
        compile("nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: art/scene.item1.png}}\n"),
        stream);
    // The PNG is 3 wide, so a stated width of 4 contradicts it and is refused instead of one of
    // the two silently winning.
    EXPECT_THROW(compile("nodes:\n  - {class: ExternalBitmapRAW, width: 4, pixels: {png: "
                         "art/scene.item1.png}}\n"),
                 SourceError);
}

TEST_F(ShowSource, EverySavedFuzzInputCompilesOrIsRefusedCleanly) {
    int files = 0;
    for (const char* dir : {QF_SHOW_FUZZ_CORPUS, QF_SHOW_FUZZ_REGRESSIONS}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::vector<uint8_t> bytes = readFile(entry.path());
            // Only SourceError is caught, so any other exception escapes and fails the test. A
            // refusal must also carry a real position, and lines count from 1.
            try {
                compile(std::string(bytes.begin(), bytes.end()));
            } catch (const SourceError& e) {
                EXPECT_GE(e.line(), 1) << entry.path();
            }
            ++files;
        }
    }
    // Guards against a pass with nothing tested, which two empty folders would otherwise give.
    EXPECT_GT(files, 0);
}

}  // namespace
