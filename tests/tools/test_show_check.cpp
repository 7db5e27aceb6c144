// The show checker: each likely mistake named once at the source position that wrote it, the
// right ways of writing the same things left alone, and the shipped shows' findings.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "show_check.h"
#include "show_source.h"
#include "support/random_show.h"

namespace {

using namespace qf::authoring;

// One warning a case must produce. The position has to match exactly, while the fragment only has
// to occur somewhere in the message, so a case can quote the telling part and leave the rest of
// the wording free to change.
struct Expected {
    std::string at;        // "line:column"
    // Matched with find, so an empty fragment would match any message. A long fragment pins the
    // advice at the message's end as well as the finding.
    std::string fragment;  // of the message
};

// One row of the tables below: a label, a whole show source and the warnings it must give. The two
// pointers are given string literals, so they stay valid for the whole run. A row with no expected
// warnings demands silence, not merely the absence of some particular warning.
struct Case {
    // Used only as the trace text on a failure. The rows share one loop, so this label is what
    // tells them apart in the test's output.
    const char* what;
    const char* source;
    std::vector<Expected> expected;  // in source order; none for a show that is right
};

// Takes a source through the same two steps for each case: compile to a stream, then check the
// stream. The checker works on the stream alone, so the source map filled during compiling is what
// lets it answer with lines and columns. A stream checked without a map gives byte offsets
// instead, as AStreamsWarningsAreAtByteOffsets shows.
std::vector<ShowWarning> checkSource(const std::string& text, CheckOptions options = {}) {
    SourceMap map;
    // The map and the stream must come from the same compile, because the map describes where the
    // parts of just this stream were written. Pairing it with another stream would put the
    // warnings at the wrong places.
    const std::vector<uint8_t> stream = compileShow(text, "show.yaml", nullptr, &map);
    return checkShow(stream, options, &map);
}

// Puts each warning on a line of its own, starting with a line break so that the list stands clear
// of the text of a failed expectation. No warnings give an empty string, which
// TheDocumentedExampleChecksClean compares against directly.
std::string listed(const std::vector<ShowWarning>& warnings) {
    std::string text;
    for (const ShowWarning& w : warnings) text += "\n  " + formatWarning(w);
    return text;
}

// Compares found and expected warnings pairwise by index, so the order counts: two correct
// warnings in swapped places fail. It returns void because the ASSERT macros leave the function
// with a plain return.
void expectWarnings(const Case& c, const std::vector<ShowWarning>& found) {
    SCOPED_TRACE(c.what);
    // The counts must agree before the loop, which indexes c.expected with positions taken from
    // found. On a mismatch only this call ends, so a caller looping over a table still goes on to
    // its next case. Extra warnings fail here too, which is how a mistake named twice would show.
    ASSERT_EQ(found.size(), c.expected.size()) << listed(found);
    for (size_t i = 0; i < found.size(); ++i) {
        const ShowWarning& w = found[i];
        EXPECT_EQ(std::to_string(w.line) + ":" + std::to_string(w.column), c.expected[i].at)
            << listed(found);
        EXPECT_NE(w.message.find(c.expected[i].fragment), std::string::npos) << listed(found);
    }
}

// A scene drawn on the screen, into which each case puts what it draws.
#define SCENE(...)                \
    "nodes:\n"                    \
    "  - class: SceneToRender\n"  \
    "    name: shot\n"            \
    "    children:\n" __VA_ARGS__ \
    "timeline:\n"                 \
    "  - - {node: shot, start: 0, end: 1}\n"

const Case kMistakes[] = {
    {"a clip on a bitmap",
     R"(nodes:
  - {class: Canvas, name: c, width: 8, height: 8}
timeline:
  - - {node: c, start: 0, end: 1}
)",
     {{"4:7", "the clip on it draws nothing: only render nodes draw, and this is a bitmap node"}}},
    {"a value past a field's maximum",
     SCENE("      - class: MeshToScene\n"
           "        children:\n"
           "          - {class: MeshSmoothNormals, creaseAngle: 400, children: [{class: Cube}]}\n"),
     {{"7:53", "creaseAngle 400 is outside its range 0-180"}}},
    {"a curve key past a field's maximum",
     SCENE("      - class: MeshToScene\n"
           "        children:\n"
           "          - class: MeshSmoothNormals\n"
           "            creaseAngle: {keys: [[0, 30], [2, 200]]}\n"
           "            children: [{class: Cube}]\n"),
     {{"8:43", "creaseAngle reaches 200 at 2 s, outside its range 0-180"}}},
    {"a value that is none of the named ones, and a switched-off field that takes any",
     SCENE("      - class: DrawStyle\n"
           "        faces: 3\n"
           "        alphaFunc: 0\n"
           "        children: [{class: MeshToScene, children: [{class: Cube}]}]\n"),
     {{"6:16", "faces 3 is none of its values (0 front, 1 back, 2 both)"}}},
    {"an input too many",
     SCENE("      - {class: MeshToScene, children: [{class: Cube}, {class: Cube}]}\n"),
     {{"5:56", "input 2 (Cube) is never read: MeshToScene reads only its first input"}}},
    {"an input of the wrong family",
     SCENE("      - {class: MeshToScene, children: [{class: Canvas, width: 4, height: 4}]}\n"),
     {{"5:41", "input 1 (Canvas) is a bitmap node, but MeshToScene reads a mesh node there"}}},
    {"an input of the wrong family for its place",
     SCENE("      - class: SetTexture\n"
           "        children:\n"
           "          - {class: MeshToScene, children: [{class: Cube}]}\n"
           "          - {class: SceneAdd}\n"),
     {{"8:13", "input 2 (SceneAdd) is a scene node, but SetTexture reads a render node there"}}},
    {"a cross link into a class that reads no inputs",
     R"(nodes:
  - {class: RenderTarget, name: screen}
  - {class: FloatOperator, name: one, value: 1}
crossLinks:
  - {consumer: screen, producer: one, position: 0}
timeline:
  - - {node: screen, start: 0, end: 1}
)",
     {{"5:5", "input 1 (FloatOperator 'one') is never read: RenderTarget reads no inputs"}}},
    {"nodes that nothing reaches",
     R"(nodes:
  - {class: RenderTarget, name: screen}
  - {class: FloatOperator, name: spare}
  - class: Multiply
    children:
      - {class: FloatOperator, value: {link: spare}}
      - {class: FloatOperator, value: 2}
timeline:
  - - {node: screen, start: 0, end: 1}
)",
     {{"4:5",
       "nothing reaches it: no clip or binding uses it, nor anything they read; nor the 3 "
       "nodes only it reads"}}},
    {"a layer of no size and one fully transparent",
     R"(nodes:
  - class: RenderMerge
    name: screen
    children:
      - {class: RenderTarget}
      - {class: Layer2D, scale: [1, 0], children: [{class: RenderTarget}]}
      - {class: Layer2D, color: "#ffffff00", children: [{class: RenderTarget}]}
      - {class: Layer2D, color: "#ffffff00", srcRgbFactor: 1, children: [{class: RenderTarget}]}
timeline:
  - - {node: screen, start: 0, end: 1}
)",
     {{"6:33", "scale.y is 0: the layer has no size"},
      {"7:33", "color's alpha is 0: blended by its alpha, the layer leaves the picture as it"}}},
    {"transforms that flatten what they transform, also when every key is 0",
     SCENE("      - class: SceneTransform\n"
           "        scale: [1, 0, 1]\n"
           "        children:\n"
           "          - class: MeshToScene\n"
           "            children:\n"
           "              - class: MeshTransform\n"
           "                scale: [{keys: [[0, 0], [1, 0]]}, 1, 1]\n"
           "                children: [{class: Cube}]\n"),
     {{"6:16", "scale.y is 0: it flattens what it transforms"},
      {"11:24", "scale.x is 0: it flattens what it transforms"}}},
    {"meshes without faces",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: MeshToScene, children: [{class: Cube, segments: [2, 1, 1]}]}\n"
           "          - {class: MeshToScene, children: [{class: Cube, size: [1, 0, 0]}]}\n"
           "          - {class: MeshToScene, children: [{class: Plane, size: [0, 1]}]}\n"
           "          - {class: MeshToScene, children: [{class: Torus, radii: [1, 0]}]}\n"
           "          - {class: SceneMultiply, count: 0}\n"),
     {{"7:69", "segments.y 1 is outside its range 2 or more"},
      {"7:69", "segments.z 1 is outside its range 2 or more"},
      {"8:65", "size gives every face of the cube no area"},
      {"9:66", "size.x is 0: the plane has no area"},
      {"10:67", "radii.y, the tube's radius, is 0: the torus has no area"},
      {"11:43", "count is below 1: it draws no copy"}}},
    {"dust of the seed 0, which puts every particle in one place; one particle may be anywhere",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: SceneDustParticles, seed: 0, children: [{class: RenderTarget}]}\n"
           "          - {class: SceneDustParticles, seed: 0, particleCount: 1, children: [{class: "
           "RenderTarget}]}\n"
           "          - {class: SceneDustParticles, children: [{class: RenderTarget}]}\n"),
     {{"7:47", "seed is 0: every particle gets the same place and size"}}},
    {"cameras that see nothing",
     SCENE("      - class: Camera\n"
           "        zoom: [1, 0]\n"
           "        children:\n"
           "          - {class: Camera, fieldOfView: 0, children: [{class: SceneAdd}]}\n"),
     {{"6:15", "zoom.y is 0: the camera's view has no size"},
      {"8:42", "fieldOfView is 0: the camera's view has no size"}}},
    {"a light of no intensity, and one whose only colour is scaled away",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: PointLight, intensity: [0, 0, 0]}\n"
           "          - {class: PointLight, diffuse: \"#ffffffff\", intensity: [1, 0, 1]}\n"
           "          - {class: Material, children: [{class: MeshToScene, children: [{class: "
           "Cube}]}]}\n"),
     {{"7:44", "the light lights nothing"}, {"8:13", "the light lights nothing"}}},
    {"a material in a scene without a light",
     SCENE("      - class: Camera\n"
           "        children:\n"
           "          - {class: Material, children: [{class: MeshToScene, children: [{class: "
           "Cube}]}]}\n"),
     {{"7:13", "drawn in a scene without a light (SceneToRender 'shot')"}}},
    {"a fully transparent material",
     SCENE("      - class: PointLight\n"
           "        children:\n"
           "          - class: Material\n"
           "            diffuse: \"#ffffff00\"\n"
           "            blend: 1\n"
           "            children: [{class: MeshToScene, children: [{class: Cube}]}]\n"),
     {{"8:22", "diffuse's alpha is 0: blended by its alpha, its surfaces leave the picture"}}},
    {"a torus swept forwards seen from inside, alone and under two mirrors",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: MeshToScene, children: [{class: Torus, sweep: [360, 360]}]}\n"
           "          - class: SceneTransform\n"
           "            scale: [-1, 1, 1]\n"
           "            children:\n"
           "              - class: MeshToScene\n"
           "                children:\n"
           "                  - {class: MeshTransform, scale: [1, 1, -1], children: [{class: "
           "Torus, sweep: [-360, -360]}]}\n"),
     {{"7:45",
       "seen from inside: a Torus whose ring and tube are swept the same way winds its faces "
       "inward, so its outer faces are back faces and back faces are culled; sweep its tube the "
       "other way (sweep: [360, -360], the default, winds it outward; [360, 360] inward), mirror "
       "it (a MeshTransform of scale [1, 1, -1] above it) or draw both faces"},
      {"13:74", "seen from inside: a Torus whose ring and tube are swept the same way"}}},
    {"a torus swept backwards (the default) and mirrored once",
     SCENE("      - class: MeshToScene\n"
           "        children:\n"
           "          - {class: MeshTransform, scale: [1, 1, -1], children: [{class: Torus}]}\n"),
     {{"7:66",
       "seen from inside: its sweep winds its faces outward, but an odd number of mirroring "
       "scales above it turns them inward, so its outer faces are back faces and back faces "
       "are culled; sweep its tube the other way (sweep: [360, -360], the default, winds it "
       "outward; [360, 360] inward), take out a mirroring scale above it or draw both faces"}}},
    {"a cube of a negative size",
     SCENE("      - {class: MeshToScene, children: [{class: Cube, size: [1, -1, 1]}]}\n"),
     {{"5:41",
       "seen from inside: a negative size turns its faces inward, so its outer faces are back "
       "faces and back faces are culled; make its size positive, mirror it"}}},
    {"a cube turned inside out by a mirror, or by drawing back faces",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - class: SceneTransform\n"
           "            scale: [1, -2, 1]\n"
           "            children: [{class: MeshToScene, children: [{class: Cube}]}]\n"
           "          - {class: DrawStyle, faces: 1, children: [{class: MeshToScene, children: "
           "[{class: Cube}]}]}\n"),
     {{"9:56", "an odd number of mirroring scales above it turns its faces inward"},
      {"10:85",
       "seen from inside: its outer faces are front faces and the DrawStyle above it "
       "(faces: 1) culls front faces"}}},
    {"a room made of a mirrored cube, seen from outside",
     SCENE(
         "      - class: Camera\n"
         "        eye: [0, 0, 5]\n"
         "        children:\n"
         "          - class: MeshToScene\n"
         "            children:\n"
         "              - {class: MeshTransform, scale: [1, 1, -1], children: [{class: Cube}]}\n"),
     {{"10:70", "seen from inside: an odd number of mirroring scales"}}},
    {"a camera inside a torus that winds outward: mirrored, or by its default sweep",
     SCENE("      - class: Camera\n"
           "        eye: [0, 2, 0]\n"
           "        target: [1, 2, 0]\n"
           "        children:\n"
           "          - class: SceneAdd\n"
           "            children:\n"
           "              - class: MeshToScene\n"
           "                children:\n"
           "                  - class: MeshTransform\n"
           "                    scale: [1, 1, -1]\n"
           "                    children: [{class: Torus, radii: [2, 0.5], sweep: [360, 360]}]\n"
           "              - {class: MeshToScene, children: [{class: Torus, radii: [2, 0.5]}]}\n"),
     {{"15:32",
       "seen from outside: the camera's eye is inside it, and its inner faces are back "
       "faces and back faces are culled; sweep its tube the other way (sweep: [360, -360], the "
       "default, winds it outward; [360, 360] inward), take out a mirroring scale"},
      {"16:49", "seen from outside: the camera's eye is inside it"}}},
    {"a plane facing away from the camera, also when mirrored where it lies",
     SCENE("      - class: Camera\n"
           "        children:\n"
           "          - class: SceneAdd\n"
           "            children:\n"
           "              - {class: MeshToScene, children: [{class: Plane, size: [1, 1]}]}\n"
           "              - class: MeshToScene\n"
           "                children:\n"
           "                  - {class: MeshTransform, scale: [1, 1, -1], children: [{class: "
           "Plane, size: [1, 1]}]}\n"
           "              - {class: MeshToScene, billboard: 1, children: [{class: Plane, size: "
           "[2, 1]}]}\n"),
     {{"9:49",
       "culled whole: this Plane's front faces -z (its width and height are positive), and "
       "from the camera its back shows, whose faces are back faces, and back faces are culled; "
       "turn it towards the camera, change the sign of its width (size: [-1, 1], the default, "
       "faces +z; [1, 1] -z), mirror it in x"},
      {"12:74", "culled whole: this Plane's front faces -z"},
      {"13:63", "culled whole"}}},
    {"a plane of the default size seen from behind",
     SCENE("      - class: Camera\n"
           "        eye: [0, 0, -5]\n"
           "        children: [{class: MeshToScene, children: [{class: Plane}]}]\n"),
     {{"7:52", "culled whole: this Plane's front faces +z"}}},
};

// Since the count must match as well, each source here also shows that the checker says nothing
// beyond the listed mistakes, for instance about the correct neighbours that some cases put beside
// a wrong node.
TEST(ShowCheck, NamesEachMistakeWhereTheSourceWroteIt) {
    for (const Case& c : kMistakes) expectWarnings(c, checkSource(c.source));
}

// The same things written so that they work.
const Case kRight[] = {
    {"a torus swept forwards and mirrored once, by its mesh or its scene",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - class: MeshToScene\n"
           "            children:\n"
           "              - class: MeshTransform\n"
           "                scale: [1, 1, -1]\n"
           "                children: [{class: Torus, sweep: [360, 360]}]\n"
           "          - class: SceneTransform\n"
           "            scale: [{keys: [[0, -1], [1, -2]]}, 1, 1]\n"
           "            children: [{class: MeshToScene, children: [{class: Torus, sweep: [360, "
           "360]}]}]\n"),
     {}},
    {"a torus of the default sweep, one swept backwards round its ring, a cube mirrored twice",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: MeshToScene, children: [{class: MeshSmoothNormals, children: "
           "[{class: Torus}]}]}\n"
           "          - {class: MeshToScene, children: [{class: Torus, sweep: [-360, 180]}]}\n"
           "          - class: SceneTransform\n"
           "            scale: [1, 1, -1]\n"
           "            children: [{class: MeshToScene, children: [{class: Cube, size: [-1, 1, "
           "1]}]}]\n"),
     {}},
    {"a room and a tube the camera is inside",
     SCENE("      - class: Camera\n"
           "        eye: [0, 2, 0]\n"
           "        target: [1, 2, 0]\n"
           "        children:\n"
           "          - class: SceneAdd\n"
           "            children:\n"
           "              - class: MeshToScene\n"
           "                children: [{class: Torus, radii: [2, 0.5], sweep: [360, 360]}]\n"
           "              - class: MeshToScene\n"
           "                children:\n"
           "                  - class: MeshTransform\n"
           "                    scale: [1, 1, -1]\n"
           "                    children: [{class: Cube, size: [10, 10, 10]}]\n"),
     {}},
    {"a torus with both faces drawn, or its back faces",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: DrawStyle, faces: 2, children: [{class: MeshToScene, children: "
           "[{class: Torus}]}]}\n"
           "          - {class: DrawStyle, faces: 1, children: [{class: MeshToScene, children: "
           "[{class: Torus, sweep: [360, 360]}]}]}\n"),
     {}},
    {"planes facing the camera: turned, mirrored across, seen from behind, of a negative size",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - class: Camera\n"
           "            children:\n"
           "              - class: SceneTransform\n"
           "                rotation: [0, 3.1416, 0]\n"
           "                children: [{class: MeshToScene, children: [{class: Plane, size: [1, "
           "1]}]}]\n"
           "          - class: Camera\n"
           "            children:\n"
           "              - class: MeshToScene\n"
           "                children:\n"
           "                  - {class: MeshTransform, scale: [-1, 1, 1], children: [{class: "
           "Plane, size: [1, 1]}]}\n"
           "          - class: Camera\n"
           "            eye: [0, 0, -5]\n"
           "            children: [{class: MeshToScene, children: [{class: Plane, size: [1, "
           "1]}]}]\n"
           "          - class: Camera\n"
           "            children:\n"
           "              - class: SceneAdd\n"
           "                children:\n"
           "                  - {class: MeshToScene, children: [{class: Plane}]}\n"
           "                  - {class: MeshToScene, children: [{class: Plane, size: [2, -1]}]}\n"
           "          - {class: MeshToScene, children: [{class: Plane, size: [1, 1]}]}\n"),
     {}},
    {"a light lights its siblings, and transparency that other factors ignore",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - {class: PointLight}\n"
           "          - class: Material\n"
           "            diffuse: \"#ffffff00\"\n"
           "            blend: 1\n"
           "            blendSrcRgb: 1\n"
           "            children: [{class: MeshToScene, children: [{class: Cube}]}]\n"),
     {}},
    {"a material that shows its emission without a light, and one over dust only",
     SCENE("      - class: SceneAdd\n"
           "        children:\n"
           "          - class: Material\n"
           "            emission: \"#102030ff\"\n"
           "            children: [{class: MeshToScene, children: [{class: Cube}]}]\n"
           "          - class: Material\n"
           "            diffuse: \"#00000000\"\n"
           "            blend: 1\n"
           "            children:\n"
           "              - {class: SceneDustParticles, seed: 1, children: [{class: "
           "RenderTarget}]}\n"),
     {}},
    {"values that follow links or curves are given the benefit of the doubt",
     R"(nodes:
  - class: RenderMerge
    name: screen
    children:
      - {class: RenderTarget}
      - {class: Layer2D, scale: {link: half}, children: [{class: RenderTarget}]}
      - {class: Layer2D, scale: [{keys: [[0, 0], [1, 1]]}, 1], children: [{class: RenderTarget}]}
  - {class: Float2Adapter, name: half, children: [{class: FloatOperator}, {class: FloatOperator}]}
timeline:
  - - {node: screen, start: 0, end: 1}
)",
     {}},
};

// Guards against false alarms. The expected lists in this table are empty, so expectWarnings
// passes only when nothing at all was found, and its loop over the warnings then has nothing to
// do. When a new check is added to the checker, a correct idiom close to the mistake belongs in
// this table.
TEST(ShowCheck, LeavesWhatWorksAlone) {
    for (const Case& c : kRight) expectWarnings(c, checkSource(c.source));
}

TEST(ShowCheck, NamesClipsThatStartAfterTheMusicEnds) {
    const char* source = R"(nodes:
  - {class: RenderTarget, name: screen}
timeline:
  - - {node: screen, start: 0, end: 10}
    - {node: screen, start: 10, end: 20}
    - {node: screen, start: 30, end: 40}
)";
    CheckOptions options;
    // 25 lies in the gap between the second clip's end at 20 and the third's start at 30. No clip
    // is playing when the music ends, so the case rests only on a start that is later than the
    // end.
    options.musicSeconds = 25;
    // The row is built in place so that the shared comparison can be used. expectWarnings does not
    // read its source field; the text is compiled by the checkSource call in the second argument,
    // the only place where the options come in.
    expectWarnings({"clips after the music",
                    source,
                    {{"6:7", "the clip starts at 30 s, when the music has ended (at 25 s)"}}},
                   checkSource(source, options));
    // Without the music's length nothing is said about it.
    EXPECT_TRUE(checkSource(source).empty());
}

// Checks a stream with no source map, as when only the compiled file is at hand. The warning must
// then say where it is by byte offset, and name its node by item number and class.
TEST(ShowCheck, AStreamsWarningsAreAtByteOffsets) {
    // No map is asked for here, and none is handed to checkShow below. The canvas is a bitmap node
    // put straight on the timeline, the same mistake as the first case of kMistakes, so exactly
    // one warning is due.
    const std::vector<uint8_t> stream = compileShow(
        "nodes:\n  - {class: Canvas, name: c, width: 8, height: 8}\ntimeline:\n"
        "  - - {node: c, start: 0, end: 1}\n",
        "show.yaml");
    CheckOptions options;
    // Stands where the source's file name would otherwise be in the formatted text. formatWarning
    // is given nothing but the warning, so the label has to reach it through the warning itself.
    options.streamLabel = "show.qfs";
    const std::vector<ShowWarning> warnings = checkShow(stream, options);
    // Has to be an ASSERT: the next line takes the first element, which an empty result would not
    // have.
    ASSERT_EQ(warnings.size(), 1u);
    const ShowWarning& w = warnings[0];
    EXPECT_EQ(w.line, 0);
    // The length field, the tree (a count, a type id, two sizes, a colour record, a child
    // count) and the cross links' count come before the track's clip count and then the clip.
    EXPECT_EQ(w.offset, 4u + 4 + 4 + 8 + 5 + 4 + 4 + 4);
    // Items count from 1, and the canvas is the only node in this stream. Item 0 is kept for
    // warnings that concern no node, a rule that ReadsEveryStreamTheLoaderTakes checks on many
    // streams.
    EXPECT_EQ(w.item, 1);
    // The offset expected above adds up to 4 + 4 + 4 + 8 + 5 + 4 + 4 + 4 = 37, the byte number in
    // this text. This is the one place in these tests where a whole message is compared, with its
    // label, position, item and advice, so any rewording of it has to be made here too.
    EXPECT_EQ(formatWarning(w),
              "show.qfs: byte 37: warning: item 1 (Canvas): the clip on it "
              "draws nothing: only render nodes draw, and this is a bitmap "
              "node; give it to a BitmapToRender under a Layer2D, and clip "
              "the Layer2D");
}

}  // namespace

// What the shipped shows hold that the checker names: each a real mistake (the fixture's clips
// on nodes that draw nothing and its unused nodes exist for the tests of clips and eval), by
// node and message, so that an edit elsewhere in a show moves no line of this table.
TEST(ShowCheck, TheShippedShowsHoldOnlyTheseMistakes) {
    // A shipped show and its known findings. Nodes are told apart by class and name instead of by
    // position, so a finding that occurs on two unnamed nodes of one class is simply listed twice,
    // as the two Torus rows are.
    struct Show {
        std::string path;
        std::vector<std::pair<std::string, std::string>> expected;  // node, message fragment
    };
    // These three fragments recur in the table, so each is written once. They hold only the start
    // of the message, or its distinctive part, and not the advice that follows.
    const std::string nobody = "nothing reaches it";
    const std::string noClip = "the clip on it draws nothing";
    const std::string inside =
        "seen from inside: a Torus whose ring and tube are swept the same way winds its faces "
        "inward";
    // The rows must stand in the order in which the checker returns its warnings, since they are
    // compared by index. An empty list means that the show must give no warning at all. One node
    // can have several rows: Camera 'camera' appears for zoom.x, for zoom.y and again for the clip
    // on it.
    const Show shows[] = {
        {std::string(QF_SOURCE_DIR) + "/src/content/showcase.yaml", {}},
        {QF_HISTORY_SHOW, {}},
        {QF_FIXTURE_SHOW,
         {{"Noise 'flicker'", nobody},
          {"Text 'title'", nobody},
          {"ExternalBitmapRAW", nobody},
          {"ArrayFIFO 'history'", nobody},
          {"Camera 'camera'", "zoom.x is 0"},
          {"Camera 'camera'", "zoom.y is 0"},
          {"Merge 'bitmapChain'", nobody},
          {"MeshExplode 'meshChain'", nobody},
          {"SplineTransform 'splineChain'", nobody},
          {"Torus", inside},
          {"Torus", inside},
          {"Rect 'box'", noClip},
          {"Canvas 'backdrop'", noClip},
          {"Camera 'camera'", noClip},
          {"MathInterpolator 'chase'", noClip},
          {"Threshold 'gate'", noClip}}},
    };
    for (const Show& show : shows) {
        SCOPED_TRACE(show.path);
        SourceMap map;
        // Compiles from the path, unlike checkSource, which takes the text. The map still comes
        // from the same compile as the stream, so a failure lists the findings with their places
        // in the show.
        const std::vector<uint8_t> stream = compileShowFile(show.path, nullptr, &map);
        const std::vector<ShowWarning> found = checkShow(stream, {}, &map);
        // This ASSERT stands in the test's own body, so a wrong count ends the whole test and the
        // shows after this one are not looked at. It also keeps the index into show.expected
        // within range.
        ASSERT_EQ(found.size(), show.expected.size()) << listed(found);
        for (size_t i = 0; i < found.size(); ++i) {
            const ShowWarning& w = found[i];
            // Builds the key the table uses. A node with a name reads like Camera 'camera'; one
            // without a name is its class alone, like Torus, with no empty quotes after it.
            const std::string node =
                w.node.empty() ? w.nodeClass : w.nodeClass + " '" + w.node + "'";
            EXPECT_EQ(node, show.expected[i].first) << listed(found);
            EXPECT_NE(w.message.find(show.expected[i].second), std::string::npos) << listed(found);
        }
    }
}

// The format's complete example is a show that works.
TEST(ShowCheck, TheDocumentedExampleChecksClean) {
    // The example is taken out of the document at run time, so the text that readers copy is the
    // text that is checked, and an edit to it is tested without a second copy to keep in step.
    const std::vector<uint8_t> doc = qf::files::readFile(QF_SHOW_FORMAT_DOC);
    const std::string text(doc.begin(), doc.end());
    // The match holds iterators into text and no copy of it, so text must stay alive and unchanged
    // until m[1].str() has been taken below. That is why the string has a name and is not passed
    // as a temporary.
    std::smatch m;
    // Fails when the heading or the fence after it is renamed, so the check cannot pass by finding
    // nothing. The group uses [\s\S] because a dot does not match line breaks in this regex
    // grammar, and the lazy *? stops at the first closing fence instead of running on to the last
    // one in the document.
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex("## A complete example\\s+```yaml\\n([\\s\\S]*?)```")));
    // Comparing the formatted list with an empty string, not the count with 0, makes a failure
    // print the warnings themselves.
    EXPECT_EQ(listed(checkSource(m[1].str())), "");
}

// Whatever the loader takes, the checker reads through: odd shapes, every parameter mode, deep
// trees, the loader's fuzz corpus. Each warning lies inside the stream and names a real node.
TEST(ShowCheck, ReadsEveryStreamTheLoaderTakes) {
    // Collected in full before anything is checked, so that the size of the whole set can be
    // asserted first.
    std::vector<std::vector<uint8_t>> streams;
    // The seeds are the same on each run. Every third show allows empty bitmaps, which makes 20 of
    // the 60, and only the last one asks for the deep chain of 3000. The size argument runs
    // through 1 + seed % 40: seed 1 gives 2, seed 39 gives 40, seed 40 falls back to 1 and seed 60
    // gives 21.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        qf::testing::EdgeShapes edges;
        edges.emptyBitmaps = seed % 3 == 0;
        edges.deepChain = seed == 60 ? 3000 : 0;
        streams.push_back(qf::testing::randomShow(seed, 1 + static_cast<int>(seed % 40), edges));
    }
    // The order in which a directory is listed is not specified. Nothing here depends on it,
    // because each stream is judged by itself.
    for (const auto& entry : std::filesystem::directory_iterator(QF_FUZZ_CORPUS)) {
        std::vector<uint8_t> stream = qf::files::readFile(entry.path());
        // The loader decides which corpus entries count: one it refuses with a StreamError is
        // skipped, because the checker is only held to streams the loader accepts. Any other
        // exception is not caught and fails the test.
        try {
            qf::GraphLoader loader(stream, {});
            loader.readStream();
        } catch (const qf::StreamError&) {
            continue;
        }
        // The loader was built on these bytes and its scope has closed by now, so they can be
        // moved instead of copied.
        streams.push_back(std::move(stream));
    }
    // 60 of the streams are generated, so at least 91 must come from the corpus. Without this
    // limit an emptied corpus folder, or a loader that suddenly refuses most entries, would leave
    // the test passing on far fewer shapes.
    ASSERT_GT(streams.size(), 150u);
    for (const auto& stream : streams) {
        // No map and default options, so the warnings carry byte offsets, which the next check
        // needs. The streams need not be free of warnings; reading each one to its end without a
        // crash or an exception is already part of what is tested.
        for (const ShowWarning& w : checkShow(stream, {})) {
            // Offsets count from 0, so an offset equal to the size would already point past the
            // last byte.
            EXPECT_LT(w.offset, stream.size()) << formatWarning(w);
            EXPECT_FALSE(w.message.empty());
            // Compares two truth values, so it holds both ways: a warning with an item number must
            // name the node's class, and one without a number must not name any.
            EXPECT_EQ(w.item != 0, !w.nodeClass.empty()) << formatWarning(w);
        }
    }
}
