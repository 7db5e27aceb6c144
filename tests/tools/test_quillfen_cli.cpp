// The quillfen tool run as a user runs it: exit codes, stdout and stderr.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/operator_schema.h"
#include "support/cli_fixture.h"
#include "support/hostile_streams.h"
#include "support/show_builder.h"

namespace {

using namespace qf::testing;
namespace fs = std::filesystem;
namespace type_id = qf::type_id;

// Two constants summed into a product, a ramp, and a clip that retimes the ramp.
std::vector<uint8_t> smallShow() {
    ShowBuilder show;
    // Items are numbered from 1 in the order they are added, and add returns the number to pass as
    // the parent of later ones. The product is item 1, its constants 2 and 3, the ramp 4 and the
    // array 5; tests name these numbers, so the order must stay.
    const int32_t product = show.add(type_id::Multiply);
    show.add(type_id::FloatOperator, StreamWriter().constFloat(3), product);
    show.add(type_id::FloatOperator, StreamWriter().constFloat(0.5), product);
    // The keys run from (0, 0) to (10, 10), so within that range the ramp's value is the time it
    // was evaluated at. That lets a test read the retimed clock straight from the result.
    const int32_t ramp =
        show.add(type_id::FloatOperator, StreamWriter().animatedScalar(0, 0, {{0, 0}, {10, 10}}));
    show.add(type_id::ArrayConstant, StreamWriter().constInt(3).constFloat(2.5));
    // At demo time 3 this clip makes the ramp read (3 - 2) / 2 + 7 = 7.5. At demo time 1 it is not
    // active, and the ramp reads 1.
    show.track({{ramp, 2, 4, 7, 2}});
    return show.build();
}

// One 4 x 2 canvas of a single colour: a bitmap to write as a picture.
std::vector<uint8_t> canvasShow() {
    ShowBuilder canvas;
    canvas.add(type_id::Canvas, StreamWriter().int32(4).int32(2).constColor(10, 20, 30, 40));
    return canvas.build();
}

TEST_F(QuillfenCli, InspectReportsCountsOfAStreamFile) {
    const Outcome r = run("inspect --json " + write("small.qfs", smallShow()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["nodes"], 5);
    // The product, the ramp and the array are roots. The two constants hang under the product and
    // do not count.
    EXPECT_EQ(d["roots"], 3);
    EXPECT_EQ(d["tracks"], 1);
    EXPECT_EQ(d["clips"], 1);
    EXPECT_EQ(d["curves"], 1);
    EXPECT_EQ(d["bindings"], 0);
    // The two constants and the ramp; the ramp also supplies the single curve.
    EXPECT_EQ(d["classes"]["FloatOperator"], 3);
    // The stream states its own length, and the reader must consume exactly that many bytes.
    // Together the two checks rule out both a wrong length field and bytes left unread at the end.
    EXPECT_EQ(d["lengthField"], d["size"]);
    EXPECT_EQ(d["bytesRead"], d["size"]);
    EXPECT_EQ(d["timeline"][0][0]["item"], 4);
}

TEST_F(QuillfenCli, CompileAndDecompileRoundTripAndLeaveOutputsAloneOnErrors) {
    const std::string stream = (dir_ / "show.qfs").string();
    const std::string source = (dir_ / "show.yaml").string();
    ASSERT_EQ(run("decompile -o " + source).exitCode, 0);  // the embedded show
    const Outcome compiled = run("compile " + source + " -o " + stream);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const Outcome inspected = run("inspect --json " + stream);
    // The recompiled show is compared with the embedded one by the number of bytes read, not byte
    // by byte.
    EXPECT_EQ(nlohmann::json::parse(inspected.out)["bytesRead"],
              nlohmann::json::parse(run("inspect --json").out)["bytesRead"]);

    // A broken source: the error names file:line:column, and the old stream stays as it was.
    const std::string before = slurp(stream);
    std::ofstream(source) << "nodes:\n  - {class: Nope}\n";
    const Outcome failed = run("compile " + source + " -o " + stream);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_NE(failed.err.find(source + ":2:13: unknown class 'Nope'"), std::string::npos)
        << failed.err;
    EXPECT_EQ(slurp(stream), before);
    // The failed compile must leave no temporary file behind either. Both the old stream and the
    // rest of the folder count as outputs that an error may not touch.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(QuillfenCli, InspectWithoutAFileReadsTheEmbeddedStream) {
    const Outcome r = run("inspect");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("embedded stream"), std::string::npos);
    EXPECT_NE(r.out.find("loading-screen graph"), std::string::npos);
    EXPECT_NE(r.out.find("timeline:"), std::string::npos);
}

TEST_F(QuillfenCli, EvalPrintsScalarsAndArraysAtADemoTime) {
    const std::string file = write("small.qfs", smallShow());
    // A scalar comes back under value and an array under elements, so each case names its key. The
    // expected side is JSON too: a plain number stays a number, and a braced list of numbers
    // becomes an array.
    struct Case {
        std::string args;
        std::string key;
        nlohmann::json expected;
    } cases[] = {
        {"--item 1", "value", 1.5},
        {"--item 4 --time 1", "value", 1.0},       // no clip active: the demo time
        {"--item 4 --time 3", "value", 7.5},       // clip active: (3 - 2) / 2 + 7
        {"--item 4 --time 1.0009", "value", 1.0},  // whole milliseconds, as the player shows
        {"--item 5", "elements", {2.5, 2.5, 2.5}},
    };
    for (const Case& c : cases) {
        const Outcome r = run("eval " + file + " --json " + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)[c.key], c.expected) << c.args;
    }
    // A time too small for a double is still a time: the start.
    const Outcome tiny = run("eval " + file + " --json --item 4 --time 1e-320");
    ASSERT_EQ(tiny.exitCode, 0) << tiny.err;
    EXPECT_EQ(nlohmann::json::parse(tiny.out)["value"], 0.0);
}

// eval gives the show what the player gives it: the player's display settings unless the
// display options say otherwise.
TEST_F(QuillfenCli, EvalBindsThePlayersDisplaySettings) {
    // The nodes carry names for the bindings section, but the cases address them by position:
    // samples is item 1, msLinear 2, quality 3 and aspect 4.
    const std::string source = (dir_ / "bound.yaml").string();
    std::ofstream(source) << "nodes:\n"
                             "  - {class: FloatOperator, name: samples}\n"
                             "  - {class: FloatOperator, name: msLinear}\n"
                             "  - {class: FloatOperator, name: quality}\n"
                             "  - {class: FloatOperator, name: aspect}\n"
                             "  - {class: FloatOperator, name: vertexTextures}\n"
                             "  - {class: ArrayConstant, name: audio, count: 4}\n"
                             "bindings:\n"
                             "  samples: samples\n"
                             "  msLinear: msLinear\n"
                             "  quality: quality\n"
                             "  aspect: aspect\n"
                             "  vertexTextures: vertexTextures\n"
                             "  audio: audio\n";
    struct Case {
        std::string args;
        float expected;
    } cases[] = {
        {"--item 1", 2},
        {"--item 2", 1},
        {"--item 3", 2},
        {"--item 4", 4.0f / 3.0f},
        {"--item 1 --samples 4", 4},
        {"--item 2 --ms-linear off", 0},
        {"--item 3 --quality Poor", 0},
        {"--item 4 --aspect 16:9", 16.0f / 9.0f},
        // A size is drawn unstretched unless --aspect says otherwise.
        {"--item 4 --size 1280x720", 16.0f / 9.0f},
        {"--item 4 --size 640x480", 4.0f / 3.0f},
        {"--item 4 --size 1280x720 --aspect 4:3", 4.0f / 3.0f},
    };
    // Both the default and the overridden value of a setting go through the same bound node, so a
    // case without options shows the player's default and one with options shows that the override
    // arrives.
    for (const Case& c : cases) {
        const Outcome r = run("eval " + source + " --json " + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        // The value is narrowed to float and compared within a few units in the last place, since
        // ratios such as 4/3 have no exact binary form and pass through JSON text.
        EXPECT_FLOAT_EQ(nlohmann::json::parse(r.out)["value"].get<float>(), c.expected) << c.args;
    }
}

TEST_F(QuillfenCli, FailuresGoToStderrWithANonZeroExit) {
    auto truncated = smallShow();
    // Three bytes are cut from the end while the length field at byte 0 still gives the full size,
    // so the reader must notice the mismatch.
    truncated.resize(truncated.size() - 3);
    const std::string good = write("small.qfs", smallShow());
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"inspect " + write("cut.qfs", truncated), "byte 0: the length field says"},
        {"eval " + good + " --item 99", "there is no item 99"},
        {"eval " + good, "eval needs --item N or --node NAME"},
        {"inspect " + (dir_ / "missing.qfs").string(), "missing.qfs"},
        {"frobnicate", "'frobnicate' is no quillfen command"},
    };
    // Here any non-zero code will do; the split between 1 and 2 is pinned by
    // ExitCodesTellAFaultyCommandLineFromAFailedRun. What matters is that the message is on stderr
    // and stdout is empty.
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// Streams that once crashed, hung or ran out of memory end with a message naming the place and a
// non-zero exit.
TEST_F(QuillfenCli, HostileStreamsEndWithAMessage) {
    // The write calls run while the table is built, so all the streams exist before the first
    // command starts. In the flood cases an array needs 4 MiB: without an option 512 of them fill
    // 2 GiB and item 513 is refused, and with 8M the third one is.
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"eval " + write("cycle.qfs", hostile::adapterCycle()) + " --item 1",
         "byte 32: the cross link from item 1 into item 2 makes the graph cyclic"},
        {"eval " + write("ladder.qfs", hostile::localTimeLadder(20)) + " --item 1",
         "operators in one frame"},
        {"eval " + write("arrays.qfs", hostile::arrayFlood(4000)) + " --item 1",
         "item 513 (ArrayConstant) needs 4 MiB"},
        {"inspect " + write("chain.qfs", hostile::linkedChain(9999)),
         "byte 8: item 1 (FloatOperator) starts a chain of 9999 operators"},
        {"eval " + write("smooth.qfs", hostile::crowdedSmoothing(22, 10756, 10)) + " --item 1",
         "item 1 (MeshSmoothNormals) passes the precalculation's work budget"},
        // The budget is the tool's to change, before or after the subcommand.
        {"eval " + write("few.qfs", hostile::arrayFlood(4)) + " --item 1 --memory-budget 8M",
         "item 3 (ArrayConstant) needs 4 MiB"},
        {"--memory-budget 12M eval " + write("few2.qfs", hostile::arrayFlood(4)) + " --item 1",
         "past the memory budget of 12 MiB"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        // Exactly 1, the code of a run that ended with its own message. A check for non-zero alone
        // could also pass on a crash.
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // Four arrays of 4 MiB come to exactly 16 MiB, so this also shows that a show may use the
    // whole budget and is refused only beyond it.
    const Outcome fits =
        run("eval " + write("fits.qfs", hostile::arrayFlood(4)) + " --item 4 --memory-budget 16M");
    EXPECT_EQ(fits.exitCode, 0) << fits.err;
}

TEST_F(QuillfenCli, EverySubcommandHasHelpAndTheToolAVersion) {
    // Only success and some output on stdout are asked for, so a new version number or reworded
    // help does not break the test.
    for (const std::string args : {"--help", "inspect --help", "eval --help", "--version"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_FALSE(r.out.empty()) << args;
    }
}

// The class reference: every class in the list, one class by name in any case or by id, and a
// misspelt name answered with what was likely meant.
TEST_F(QuillfenCli, ClassesListsEveryClassAndDescribesOneByNameOrId) {
    const Outcome list = run("classes");
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The plain list has one line per class, so the count of newlines is the count of classes. A
    // class whose entry took two lines would fail here.
    EXPECT_EQ(static_cast<size_t>(std::count(list.out.begin(), list.out.end(), '\n')),
              qf::kClassCount);
    const auto listed = nlohmann::json::parse(run("classes --json").out);
    ASSERT_EQ(listed.size(), qf::kClassCount);
    // The index counts from 0 and the type ids start at 10, which fits Blur at index 16 with type
    // id 26. Adding a class before it in the list shifts this index.
    EXPECT_EQ(listed[16]["name"], "Blur");
    EXPECT_EQ(listed[16]["family"], "bitmap");

    struct Case {
        std::string args;
        std::string shows;
    } cases[] = {
        {"classes blur", "Blur: type id 26, bitmap family\nIts input blurred"},
        {"classes BLUR", "Blur: type id 26"},
        {"classes 26", "Blur: type id 26"},
        {"classes SpotLight", "cutoff (Float, degrees, range 0-90, default 45)"},
        {"classes Canvas", "width (int32, pixels, range 0-4096, default required)"},
        {"classes SceneNormalMapper", "Inputs: 3 scene or render nodes: the scene,"},
        {"classes LocalTime", "Inputs: none\nFields: none\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.args << "\n" << r.out;
    }

    const Outcome light = run("classes spotlight --json");
    ASSERT_EQ(light.exitCode, 0) << light.err;
    const auto d = nlohmann::json::parse(light.out);
    // The JSON is held against the schema table itself, so a field added to the table must appear
    // in the output in the same order without a change to the loop below.
    const qf::ClassSchema& schema = *qf::findClass(qf::type_id::SpotLight);
    ASSERT_EQ(d["fields"].size(), schema.fields.size());
    for (size_t i = 0; i < schema.fields.size(); ++i)
        EXPECT_EQ(d["fields"][i]["name"], schema.fields[i].name) << i;
    // Index 7 is the cutoff field, the one the text case above describes. Note the types: min and
    // max are JSON numbers, while the default is a string.
    EXPECT_EQ(d["fields"][7]["unit"], "degrees");
    EXPECT_EQ(d["fields"][7]["min"], 0);
    EXPECT_EQ(d["fields"][7]["max"], 90);
    EXPECT_EQ(d["fields"][7]["default"], "45");
    EXPECT_EQ(d["inputs"]["min"], 0);
    // The upper limit on inputs is null here rather than a number, so whoever reads this JSON has
    // to expect both.
    EXPECT_TRUE(d["inputs"]["max"].is_null());
    EXPECT_EQ(d["inputs"]["families"], nlohmann::json({"scene", "render"}));

    // A near miss gets a suggestion, while a word close to no class gets a pointer to the list. An
    // argument made of digits is taken as a type id and answered with the range of ids.
    struct Wrong {
        std::string args;
        std::string message;
    } wrong[] = {
        {"classes blurr", "no class is called 'blurr'; did you mean Blur?"},
        {"classes Spotlite", "did you mean SpotLight?"},
        {"classes zzzzzz", "(`quillfen classes` lists them)"},
        {"classes 9", "no class has the type id 9 (the ids are 10 to 81)"},
        {"classes Blur --json --markdown", "excludes"},
    };
    for (const Wrong& c : wrong) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

// The completion script, sourced into bash, offers what the tool takes at each place: commands,
// options, and the values of options and arguments.
TEST_F(QuillfenCli, BashCompletesCommandsAndEachCommandsOptions) {
    const Outcome made = run("completion");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path script = dir_ / "quillfen.bash";
    // The script must be complete on disk before bash sources it, which the temporary stream
    // ensures by closing at the end of the statement.
    std::ofstream(script) << made.out;
    struct Case {
        std::string line;     // what was typed, the last word being completed
        std::string offered;  // the completions, in order
    } cases[] = {
        {"quillfen re", "render"},
        {"quillfen render --f", "--fps --from --frame"},
        {"quillfen --memory-budget 1G play --he", "--help --headless"},
        {"quillfen compile --mem", "--memory-budget"},
        {"quillfen play show.qfs --no", "--no-audio"},
        {"quillfen render sh", ""},  // a file name: left to bash
        {"quillfen classes Spot", "SpotLight"},
        {"quillfen classes --j", "--json"},
        {"quillfen help re", "render"},
        // An option's value: the words it takes, file names of its kind, or nothing.
        {"quillfen render --quality ", "Poor Low Medium High Ultra"},
        {"quillfen render --quality H", "High"},
        {"quillfen play --aspect 16", "16:9 16:10"},
        {"quillfen bench --samples ", "0 2 4"},
        {"quillfen eval --screen-samples a", "auto"},
        {"quillfen render --ms-linear o", "on off"},
        {"quillfen render --size 12", "1280x1024"},
        {"quillfen --memory-budget 4", "4G"},
        {"quillfen render --music ", "folder song.mp3"},
        {"quillfen compile ", "folder show.yaml"},
        {"quillfen render --fps ", ""},
        {"quillfen eval --item ", ""},
        {"quillfen schema ", ""},
    };
    // Files for the file options to pick from.
    fs::create_directories(dir_ / "folder");
    // The three files are empty, as only their names matter. notes.txt is there to be left out:
    // the music option offers song.mp3 and compile offers show.yaml, each together with the
    // folder.
    for (const char* name : {"song.mp3", "show.yaml", "notes.txt"}) std::ofstream(dir_ / name);
    for (const Case& c : cases) {
        // Stands in for an interactive shell by setting the variables bash would set, calling the
        // completion function and printing its reply. A line ending in a space gets an empty last
        // word: "quillfen render --fps " becomes four words, so COMP_CWORD is 3 and the function
        // completes the value of --fps. The whole script sits in single quotes, so a case's line
        // may not contain one.
        const std::string bash = "cd " + dir_.string() + "; source " + script.string() +
                                 "; COMP_WORDS=(" + c.line + (c.line.back() == ' ' ? "\"\"" : "") +
                                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quillfen; "
                                 "echo \"${COMPREPLY[*]}\"";
        const Outcome r = runCommand("bash -c '" + bash + "'");
        EXPECT_EQ(r.exitCode, 0) << c.line << "\n" << r.err;
        // The reply array is printed joined by spaces, so the order of the offers is checked as
        // well, and an empty offer still prints a bare newline.
        EXPECT_EQ(r.out, c.offered + "\n") << c.line;
    }
}

}  // namespace

// [SECTION] eval of meshes and splines

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Meshes and splines: a smoothed torus, a plane and a line.
namespace geometry {
// Type ids for show.add, written out as numbers where other shows in these tests take theirs from
// type_id. They must match the operator schema.
constexpr int32_t kSmoothNormals = 65, kTorus = 66, kPlane = 70, kSplineLine = 80;
}

std::vector<uint8_t> geometryShow() {
    ShowBuilder show;
    // The smoothing node is item 1 and the torus, added with it as parent, is item 2. The plane is
    // item 3 and the line item 4, and the tests use these numbers.
    const int32_t smooth = show.add(geometry::kSmoothNormals, StreamWriter().constInt(90));
    show.add(geometry::kTorus,
             StreamWriter().constVec2i(8, 6).constVec2(2, 0.5).constVec2(360, 360).constVec2(0, 0),
             smooth);
    // Evaluates to a single quad from -1 to 1 in x and y, at z = 0, which EvalSummarisesAMesh
    // checks as the bounds.
    show.add(geometry::kPlane, StreamWriter().constVec2i(2, 2).constVec2(2, 2));
    // The first vector is the point at t = 0 and the second the step per unit of t, so z is 3 + 2t
    // while x and y stay at 1 and 2. At t = 0.5 that gives (1, 2, 4).
    show.add(geometry::kSplineLine, StreamWriter().constVec3(1, 2, 3).constVec3(0, 0, 2));
    return show.build();
}

struct ObjFile {
    // Parallel lists: normals[i] belongs to positions[i] only as long as indicesAgree holds, which
    // is why the torus test checks that flag before it pairs them.
    std::vector<std::array<float, 3>> positions, normals;
    size_t uvs = 0;
    std::vector<std::vector<int>> faces;  // position indices, 1-based
    bool indicesAgree = true;             // every v/vt/vn triple names one vertex
};

// Keeps just what the tests ask about and skips lines with other tags. A malformed line does not
// raise an error; it shows up as a missing entry or a short face, which the counts in the test
// then catch.
ObjFile parseObj(const std::string& text) {
    ObjFile obj;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A stream of its own for each line, so that an extraction that fails or runs out ends
        // that line and not the whole file.
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        std::array<float, 3> v{};
        // The numbers are read only when the tag matches, because the test of the tag comes first.
        // Without that order the check for v would eat the numbers of a vn line.
        if (tag == "v" && in >> v[0] >> v[1] >> v[2]) obj.positions.push_back(v);
        if (tag == "vn" && in >> v[0] >> v[1] >> v[2]) obj.normals.push_back(v);
        if (tag == "vt") ++obj.uvs;
        if (tag == "f") {
            std::vector<int> face;
            int a, b, c;
            char s1, s2;
            // One turn reads one corner: for 5/5/5 it takes a number, a slash, a number, a slash
            // and a number. The end of the line stops the loop, and so does a corner without a
            // texture index such as 5//5, which leaves the face with too few corners.
            while (in >> a >> s1 >> b >> s2 >> c) {
                face.push_back(a);
                // Once one corner disagrees the flag stays false for the rest of the file.
                obj.indicesAgree = obj.indicesAgree && a == b && b == c;
            }
            obj.faces.push_back(face);
        }
    }
    return obj;
}

TEST_F(QuillfenCli, EvalWritesASmoothedTorusAsAnObjFile) {
    const std::string file = write("geometry.qfs", geometryShow());
    const std::string obj = (dir_ / "torus.obj").string();
    const Outcome r = run("eval " + file + " --item 1 --out " + obj);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("48 quads"), std::string::npos) << r.out;

    const ObjFile mesh = parseObj(slurp(obj));
    // The torus has 8 x 6 = 48 quads, and each quad brings four vertices of its own, so 192 in
    // all. Neighbouring quads repeat a position instead of sharing a vertex, and that is why
    // smoothing has to be checked by position below.
    ASSERT_EQ(192u, mesh.positions.size());
    ASSERT_EQ(192u, mesh.normals.size());
    EXPECT_EQ(192u, mesh.uvs);
    ASSERT_EQ(48u, mesh.faces.size());
    EXPECT_TRUE(mesh.indicesAgree);
    for (const auto& face : mesh.faces) {
        ASSERT_EQ(4u, face.size());
        // OBJ indices start at 1, so 192 is valid and 0 is not. It stops at the first bad index to
        // avoid a flood of failures.
        for (int i : face) ASSERT_TRUE(i >= 1 && i <= 192) << i;
    }
    // Smoothed at 90 degrees (the faces round a vertex meet at 45 to 75): corners at one
    // position share one unit normal.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& n = mesh.normals[i];
        EXPECT_NEAR(1.0, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-5);
        // Only earlier vertices are visited, so each pair is compared once: 192 * 191 / 2 = 18336
        // pairs, few enough for a plain double loop.
        for (size_t j = 0; j < i; ++j) {
            const auto &p = mesh.positions[i], &q = mesh.positions[j];
            // The sum of the three differences serves as the distance. Copies of one corner are
            // matched with a small tolerance rather than by equality, as they may have been
            // computed separately and have been through text.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 1e-4)
                continue;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], mesh.normals[j][k], 1e-5);
        }
    }
    // A successful write must also clean up after itself: the finished file has replaced the
    // temporary one, and no name with .tmp is left.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(QuillfenCli, EvalSummarisesAMesh) {
    const std::string file = write("geometry.qfs", geometryShow());
    const Outcome r = run("eval " + file + " --item 3 --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["family"], "mesh");
    EXPECT_EQ(d["quads"], 1);
    EXPECT_EQ(d["points"], 0);
    EXPECT_EQ(d["lines"], 0);
    EXPECT_EQ(d["triangles"], 0);
    EXPECT_EQ(d["vertices"], 4);
    // JSON numbers compare by value across integer and floating types, so it makes no difference
    // whether the tool writes -1 or -1.0.
    EXPECT_EQ(d["bounds"]["min"], nlohmann::json({-1, -1, 0}));
    EXPECT_EQ(d["bounds"]["max"], nlohmann::json({1, 1, 0}));
    const std::string checksum = d["checksum"];
    // Sixteen lower-case hex digits are 64 bits, with leading zeros kept. A checksum printed
    // without padding would now and then be shorter.
    EXPECT_EQ(16u, checksum.size());
    EXPECT_EQ(std::string::npos, checksum.find_first_not_of("0123456789abcdef"));
    // The same mesh gives the same checksum; the text form says the same.
    EXPECT_EQ(nlohmann::json::parse(run("eval " + file + " --item 3 --json").out)["checksum"],
              checksum);
    const Outcome text = run("eval " + file + " --item 3");
    EXPECT_NE(text.out.find("4 vertices: 0 points, 0 lines, 0 triangles, 1 quads"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(checksum), std::string::npos);
}

TEST_F(QuillfenCli, EvalSamplesASplineAsCsvOrJson) {
    const std::string file = write("geometry.qfs", geometryShow());
    const Outcome csv = run("eval " + file + " --item 4 --t 0:1:3");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // --t takes A:B:N and gives N points with both ends included, so 0:1:3 samples 0, 0.5 and 1.
    // The numbers are printed in their short form, without trailing zeros.
    EXPECT_EQ("t,x,y,z\n0,1,2,3\n0.5,1,2,4\n1,1,2,5\n", csv.out);

    // The equals sign ties the value to the option; a separate word starting with a minus could be
    // read as another option. Five points from -1 to 1 are 0.5 apart, and z runs from 1 to 5.
    const Outcome json = run("eval " + file + " --item 4 --json --t=-1:1:5");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto d = nlohmann::json::parse(json.out);
    EXPECT_EQ(d["family"], "spline");
    ASSERT_EQ(5u, d["points"].size());
    // A braced list of pairs that begin with strings becomes a JSON object, so the order of the
    // keys does not matter in this comparison.
    EXPECT_EQ(d["points"][0], nlohmann::json({{"t", -1}, {"x", 1}, {"y", 2}, {"z", 1}}));
    EXPECT_EQ(d["points"][4]["z"], 5);

    // With a single point there is no step to compute, so the start is sampled and the end is
    // ignored: t = 2 gives z = 3 + 4 = 7.
    const Outcome one = run("eval " + file + " --item 4 --t 2:9:1");
    EXPECT_EQ("t,x,y,z\n2,1,2,7\n", one.out);
}

TEST_F(QuillfenCli, EvalRefusesBadSamplingAndMisplacedOptions) {
    const std::string file = write("geometry.qfs", geometryShow());
    // The faulty samplings cover too few and too many parts, text and nan in place of a number, a
    // count of zero, below zero or too high, trailing characters, and a count that does not fit 64
    // bits. The others use an option on the wrong family of node, or name an output in a folder
    // that does not exist.
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--item 4 --t 1:2", "--t wants A:B:N"},
        {"--item 4 --t 0:1:3:4", "--t wants A:B:N"},
        {"--item 4 --t a:1:3", "--t wants A:B:N"},
        {"--item 4 --t 0:nan:3", "--t wants A:B:N"},
        {"--item 4 --t 0:1:0", "--t wants A:B:N"},
        {"--item 4 --t=0:1:-2", "--t wants A:B:N"},
        {"--item 4 --t 0:1:1000001", "--t wants A:B:N"},
        {"--item 4 --t 0:1:2x", "--t wants A:B:N"},
        {"--item 4 --t 0:1:99999999999999999999", "--t wants A:B:N"},
        {"--item 4 --out " + (dir_ / "line.obj").string(), "is a spline"},
        {"--item 3 --t 0:1:3", "is a mesh"},
        {"--item 3 --out " + (dir_ / "missing" / "plane.obj").string(), "cannot write"},
    };
    for (const Case& c : cases) {
        const Outcome r = run("eval " + file + " " + c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // A refusal comes before the first sample is printed, so a script reading stdout does not
        // get a table that breaks off.
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir_ / "line.obj"));
}

// Bitmaps: size and checksum of the pixels, and the pixels as a PNG written whole or not at all.
TEST_F(QuillfenCli, EvalShowsBitmapsAndWritesThemAsPng) {
    ShowBuilder show;
    show.add(type_id::Canvas, StreamWriter().int32(4).int32(2).constColor(10, 20, 30, 40));
    const std::string file = write("canvas.qfs", show.build());
    // The expected checksum is computed here on its own rather than copied from the tool. Each
    // byte is first combined by exclusive or and then multiplied, and the unsigned product wraps
    // at 64 bits as the algorithm requires.
    uint64_t fnv = 0xcbf29ce484222325ull;  // FNV-1a 64 of eight pixels 10, 20, 30, 40
    for (int i = 0; i < 8; ++i) {
        for (uint8_t b : {10, 20, 30, 40}) fnv = (fnv ^ b) * 0x100000001b3ull;
    }
    // Sixteen hex digits and the terminating zero.
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(fnv));

    const Outcome json = run("eval " + file + " --item 1 --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto d = nlohmann::json::parse(json.out);
    EXPECT_EQ(d["width"], 4);
    EXPECT_EQ(d["height"], 2);
    EXPECT_EQ(d["checksum"], checksum);

    const fs::path png = dir_ / "canvas.png";
    const Outcome written = run("eval " + file + " --item 1 --out " + png.string());
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find(checksum), std::string::npos) << written.out;
    const std::string bytes = slurp(png);
    // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together. The guard
    // keeps the fixed offsets below inside the string.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // Width and height are stored with the high byte first. The explicit length is needed because
    // the literal contains zero bytes, at the first of which a plain conversion to a string would
    // stop.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x04\0\0\0\x02", 8));  // 4 x 2
    EXPECT_EQ(bytes[24], 8);                                                 // bits per channel
    EXPECT_EQ(bytes[25], 6);                                                 // RGBA

    // Two missing folder levels: the tool must report the failure and not create the folders.
    const fs::path missing = dir_ / "no" / "such" / "dir.png";
    const Outcome refused = run("eval " + file + " --item 1 --out " + missing.string());
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("cannot"), std::string::npos) << refused.err;
    // Nothing half-written stays behind: only the stream, the PNG and the captured output.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "canvas.qfs" || name == "canvas.png" || name == "stdout" ||
                    name == "stderr")
            << name;
    }
}

}  // namespace

// [SECTION] Files: outputs that are inputs, modes, special and huge inputs, option checks

#include <sys/stat.h>

#include <algorithm>

namespace {

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type that st_mode
// also holds. If stat fails, info stays zeroed and the result is 0, which does not match the 0600
// the test expects.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(QuillfenCli, OutputsNeverReplaceTheirInputs) {
    const std::string stream = write("s.qfs", smallShow());
    const std::string source = (dir_ / "s.yaml").string();
    ASSERT_EQ(run("decompile " + stream + " -o " + source).exitCode, 0);
    const std::string picture = write("c.qfs", canvasShow());
    // A source that reads a PNG.
    const std::string art = (dir_ / "art.yaml").string();
    std::ofstream(art) << "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: dot.png}}\n";
    ASSERT_EQ(run("eval " + picture + " --item 1 --out " + (dir_ / "dot.png").string()).exitCode,
              0);
    // A hard link and a symbolic link to an input have names of their own, so comparing paths as
    // text would miss them. The tool has to recognise the file behind the name.
    fs::create_hard_link(source, dir_ / "hard.yaml");
    fs::create_symlink(stream, dir_ / "soft.qfs");
    const std::string inside = "cd " + dir_.string() + " && " + QF_QUILLFEN;
    // The input is named separately from the command because it is not always the path given as
    // output, and for the PNG case it is a file the source refers to rather than an argument.
    struct Case {
        std::string command;
        fs::path input;
    } cases[] = {
        {"compile " + source + " -o " + source, source},
        {"compile " + source + " -o " + (dir_ / "hard.yaml").string(), source},
        {"decompile " + stream + " -o " + stream, stream},
        {"decompile " + stream + " -o " + (dir_ / "soft.qfs").string(), stream},
        {"eval " + picture + " --item 1 --out " + picture, picture},
        {"compile " + art + " -o " + (dir_ / "dot.png").string(), dir_ / "dot.png"},
    };
    for (const Case& c : cases) {
        // The contents are taken before each command and compared after it, so an output that was
        // opened and truncated before the refusal would be caught even though the message is
        // right.
        const std::string before = slurp(c.input);
        const Outcome r = run(c.command);
        EXPECT_NE(r.exitCode, 0) << c.command;
        EXPECT_NE(r.err.find("is the input"), std::string::npos) << c.command << "\n" << r.err;
        EXPECT_EQ(slurp(c.input), before) << c.command;
    }
    // Relative spellings count too.
    const Outcome relative = runCommand(inside + " compile s.yaml -o ./s.yaml");
    EXPECT_NE(relative.exitCode, 0);
    EXPECT_NE(relative.err.find("is the input"), std::string::npos) << relative.err;
}

// A folder or a pipe under an output's name would be replaced by a plain file (a device too, as
// root): each is refused before any work, and nothing is written beside it.
TEST_F(QuillfenCli, OutputsThatAreNoFilesAreRefusedBeforeAnyWork) {
    const std::string stream = write("s.qfs", smallShow());
    const std::string source = (dir_ / "s.yaml").string();
    ASSERT_EQ(run("decompile -o " + source).exitCode, 0);  // the embedded show, with a PNG
    const std::string picture = write("c.qfs", canvasShow());
    for (const char* folder : {"f.qfs", "f.yaml", "f.png", "f.mp4", "g.item151.png"})
        fs::create_directories(dir_ / "out" / folder);
    // Opening a pipe for writing waits until someone reads from it, so a tool that merely tried to
    // open p.yaml would hang. The timeout on the command below turns that into a failure.
    ASSERT_EQ(::mkfifo((dir_ / "out" / "p.yaml").c_str(), 0600), 0);
    const fs::path out = dir_ / "out";
    // The music is missing: a render refused at once never looks for it.
    const std::string noMusic = " --music " + (dir_ / "missing.mp3").string();
    struct Case {
        std::string args, message;
    } cases[] = {
        {"compile " + source + " -o " + (out / "f.qfs").string(), "f.qfs: is a folder"},
        {"decompile " + stream + " -o " + (out / "f.yaml").string(), "f.yaml: is a folder"},
        {"decompile " + stream + " -o " + (out / "p.yaml").string(), "is not a regular file"},
        {"decompile -o " + (out / "g.yaml").string(), "g.item151.png: is a folder"},
        {"eval " + picture + " --item 1 --out " + (out / "f.png").string(), "f.png: is a folder"},
        {"eval --item 151 --out " + (out / "f.png").string(), "f.png: is a folder"},
        {"render --frame 20 --out " + (out / "f.png").string() + noMusic, "f.png: is a folder"},
        {"render --out " + (out / "f.mp4").string() + noMusic, "f.mp4: is a folder"},
    };
    for (const Case& c : cases) {
        const Outcome r = runCommand("timeout 60 " + std::string(QF_QUILLFEN) + " " + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    // Only the five folders and the pipe made above may be here. In particular g.yaml must be
    // missing, although its own name was free and only its bitmap was blocked. The names are
    // sorted because directory order is unspecified.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"f.mp4", "f.png", "f.qfs", "f.yaml", "g.item151.png",
                                              "p.yaml"}));
}

TEST_F(QuillfenCli, ReplacedOutputsKeepTheirMode) {
    const std::string stream = write("s.qfs", smallShow());
    const std::string source = (dir_ / "s.yaml").string();
    ASSERT_EQ(run("decompile " + stream + " -o " + source).exitCode, 0);
    const std::string picture = write("c.qfs", canvasShow());
    const std::string mesh = write("m.qfs", geometryShow());
    // The command stops right after its output option; the loop appends the path of the file it
    // has prepared.
    struct Case {
        std::string output, command;
    } cases[] = {
        {"out.qfs", "compile " + source + " -o "},
        {"out.yaml", "decompile " + stream + " -o "},
        {"out.png", "eval " + picture + " --item 1 --out "},
        {"out.obj", "eval " + mesh + " --item 3 --out "},
    };
    for (const Case& c : cases) {
        const fs::path out = dir_ / c.output;
        // The old file gets mode 0600, narrower than what a newly created file has under a common
        // umask. A tool that writes a new file and renames it over the old one must therefore
        // carry the mode across.
        std::ofstream(out) << "old";
        ::chmod(out.c_str(), 0600);
        const Outcome r = run(c.command + out.string());
        ASSERT_EQ(r.exitCode, 0) << c.command << r.err;
        // Shows that the file really was replaced; otherwise the mode check would pass on the
        // untouched old file.
        EXPECT_NE(slurp(out), "old") << c.command;
        EXPECT_EQ(modeOf(out), 0600u) << c.command;
    }
}

TEST_F(QuillfenCli, SpecialAndHugeInputsAreRefusedAtOnce) {
    // Nobody writes to these pipes, so opening one for reading in the ordinary way would block.
    // The tool has to look at the kind of file first.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.qfs").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.yaml").c_str(), 0600), 0);
    // Sparse files: gigabytes that use no disk. The first has a length field that already
    // fails; the second begins as a stream with a loading-screen graph would.
    const std::string badLength = write("huge.qfs", {16, 0, 0, 0});
    // 3 << 30 is 3221225472, the size quoted in the expected message. The shift is done in 64 bits
    // because the result does not fit a 32-bit int.
    fs::resize_file(badLength, uint64_t{3} << 30);
    // The bytes are stored low byte first: 0x000718f8 is 465144. This start does not already fail
    // as a bad length field, so the refusal has to come from the size limit.
    const std::string preamble = write("preamble.qfs", {0xf8, 0x18, 0x07, 0x00});  // 465144
    // 300 MiB is over the stream limit of 256 MiB, and the 17 MiB below is over the source limit
    // of 16 MiB.
    fs::resize_file(preamble, uint64_t{300} << 20);
    const std::string source = write("huge.yaml", {'n', 'o', 'd', 'e', 's', ':', '\n'});
    fs::resize_file(source, uint64_t{17} << 20);
    struct Case {
        std::string args, message;
    } cases[] = {
        {"inspect /dev/zero", "/dev/zero: is not a regular file"},
        {"inspect " + (dir_ / "pipe.qfs").string(), "is not a regular file"},
        {"compile " + (dir_ / "pipe.yaml").string() + " -o x.qfs", "is not a regular file"},
        {"inspect " + (dir_ / "pipe.yaml").string(), "is not a regular file"},
        {"inspect " + badLength,
         "byte 0: the length field says 16 bytes, but the stream has 3221225472"},
        {"inspect " + preamble, "a stream may have at most 256 MiB"},
        {"compile " + source + " -o x.qfs", "a show source may have at most 16 MiB"},
    };
    for (const Case& c : cases) {
        // Bounded by timeout: a hang is a failure, not a stuck test.
        const Outcome r = runCommand("timeout 20 " + std::string(QF_QUILLFEN) + " " + c.args);
        // timeout exits with 124 when it has to stop a command, so asking for exactly 1 tells a
        // refusal from a hang.
        EXPECT_EQ(r.exitCode, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

// Each gets one line on stderr, before the stream is precalculated.
TEST_F(QuillfenCli, OptionsThatCannotWorkAreRefusedInOneLine) {
    // Three small shows, so that an option can be tried on a node of the wrong family: numbers and
    // arrays are printed and take no --out, a mesh goes to .obj and a bitmap to .png.
    const std::string file = write("small.qfs", smallShow());
    const std::string mesh = write("m.qfs", geometryShow());
    const std::string picture = write("c.qfs", canvasShow());
    const std::string out = (dir_ / "out").string();
    // Times that parse but make no sense are refused like the others: nan, infinity, a negative
    // time, and 1e999, which overflows a double. The last two cases use the embedded show's length
    // of 161.4 s and the order of --from and --until.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"eval " + file + " --item 0", "--item: give an item number from 1"},
        {"eval " + file + " --item 1 --time nan",
         "--time: give a time from 0 to the show's length"},
        {"eval " + file + " --item 1 --time inf",
         "--time: give a time from 0 to the show's length"},
        {"eval " + file + " --item 1 --time -1", "--time: give a time from 0 to the show's length"},
        {"eval " + file + " --item 1 --time 1e999",
         "--time: give a time from 0 to the show's length"},
        {"eval " + file + " --item 1 --out " + out + ".png", "whose result eval prints"},
        {"eval " + file + " --item 5 --out " + out + ".png", "whose result eval prints"},
        {"eval " + mesh + " --item 3 --out " + out + ".png", "written as an .obj"},
        {"eval " + picture + " --item 1 --out " + out + ".obj", "written as a .png"},
        {"eval " + picture + " --item 1 --t 0:1:2", "--t samples splines"},
        {"play --headless --until nan", "--until: give a time from 0 to the show's length"},
        {"play --headless --until 1e999", "--until: give a time from 0 to the show's length"},
        {"play --headless --from 200",
         "--from 200: give a time from 0 to 161.4, the show's length"},
        {"play --headless --from 5 --until 3", "--from 5: the show would end before it starts"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
        // The limit keeps the single line readable: a message that dumped the whole help or a list
        // of options into one line would pass the newline check but fail here.
        EXPECT_LT(r.err.size(), 200u) << c.args << "\n" << r.err;
    }
    // The shared name without its extension was used for both formats, and neither refused command
    // may have created a file.
    EXPECT_FALSE(fs::exists(out + ".png"));
    EXPECT_FALSE(fs::exists(out + ".obj"));
}

}  // namespace

// [SECTION] Command-line conventions: exit codes, what a misspelt word meant, - for a file

namespace {

// A command line that cannot work exits with 2 (with the usage when the command is missing or
// unknown), a run that fails with 1, help with 0 on stdout.
TEST_F(QuillfenCli, ExitCodesTellAFaultyCommandLineFromAFailedRun) {
    const std::string file = write("small.qfs", smallShow());
    const std::string lines = write("geometry.qfs", geometryShow());
    // An absolute path in the scratch folder, so that a render that got further than it should
    // would write there and not in the working directory.
    const std::string video = " --out " + (dir_ / "x.mp4").string();
    // says is looked for on the stream that fits the exit code. usage concerns stderr alone: help
    // eval prints its usage on stdout and so has false here.
    struct Case {
        std::string args;
        int exitCode;
        std::string says;  // on stderr, or on stdout for exit code 0
        bool usage;        // the usage follows on stderr
    } cases[] = {
        {"", 2, "quillfen: error: a command is required\n", true},
        {"rendr", 2, "'rendr' is no quillfen command; did you mean render?\n", true},
        {"evl --item 1", 2, "'evl' is no quillfen command; did you mean eval?\n", true},
        {"--memory-budget 1G inspekt", 2, "did you mean inspect?\n", true},
        {"frobnicate", 2, "'frobnicate' is no quillfen command\n", true},
        {"help", 0, "Subcommands:", false},
        {"help eval", 0, "Usage: quillfen eval [OPTIONS] [STREAM]", false},
        {"help rendr", 2, "help: 'rendr' is no quillfen command; did you mean render?\n", false},
        {"render --fsp 30" + video, 2, "render: unknown option --fsp; did you mean --fps?\n",
         false},
        {"inspect --jsn", 2, "inspect: unknown option --jsn; did you mean --json?\n", false},
        {"--memory-budget lots inspect", 2,
         "--memory-budget: give a size such as 512M or 4G, not 'lots'\n", false},
        {"render --fps 0" + video, 2, "--fps: give a whole number of frames per second", false},
        {"render --quality Uber --frame 1" + video, 2, "--quality: invalid value \"Uber\"", false},
        {"render --size native --frame 1" + video, 2,
         "--size: invalid value \"native\"; expected WIDTHxHEIGHT: only play has a desktop", false},
        {"render --from 5 --to 4" + video, 2, "--to 4.000000: must be after --from", false},
        {"render --sheet 0x3 --out " + (dir_ / "x.png").string(), 2,
         "--sheet 0x3: give columns x rows", false},
        {"eval " + file, 2, "eval needs --item N or --node NAME", false},
        {"eval " + lines + " --item 4 --t 0:1", 2, "--t wants A:B:N", false},
        {"inspect " + (dir_ / "missing.qfs").string(), 1, "missing.qfs", false},
        {"eval " + file + " --item 99", 1, "there is no item 99", false},
        {"render --music " + (dir_ / "missing.mp3").string() + video, 1, "missing.mp3", false},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.says), std::string::npos)
            << c.args << "\n"
            << r.err << r.out;
        // Compared as two booleans, so the usage must appear where it is expected and must also be
        // absent everywhere else, for example after a misspelt option.
        EXPECT_EQ(r.err.find("Usage: quillfen") != std::string::npos, c.usage) << c.args;
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.empty()) << c.args;
            // With the usage the output runs over several lines, so the one-line rule applies only
            // to the other failures.
            if (!c.usage) {
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            }
        }
    }
}

// play's --size native is the desktop's; without a display to ask it is refused in one line.
TEST_F(QuillfenCli, NativeSizeNeedsADisplayToAsk) {
    const Outcome r =
        runCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                   std::string(QF_QUILLFEN) + " play --headless --no-audio --size native");
    // The command line itself is valid and only this machine cannot satisfy it, so the code is 1
    // and not 2.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(
        r.err,
        "quillfen: error: --size native: no display answers for the desktop's resolution; give "
        "WIDTHxHEIGHT\n");
}

// - reads standard input where a stream or a source is read, and writes standard output where a
// file is written whole; no file called "-" is made.
TEST_F(QuillfenCli, ADashIsStandardInputOrOutput) {
    const std::string stream = write("small.qfs", smallShow());
    write("canvas.qfs", canvasShow());
    const std::string source = (dir_ / "small.yaml").string();
    // The source and the compiled stream are first made through ordinary files. They then serve as
    // the expected output when the same commands go through a dash.
    ASSERT_EQ(run("decompile " + stream + " -o " + source).exitCode, 0);
    const std::string compiled = (dir_ / "compiled.qfs").string();
    ASSERT_EQ(run("compile " + source + " -o " + compiled).exitCode, 0);
    const std::string tool = "cd " + dir_.string() + " && " + QF_QUILLFEN;
    // Where stdout carries the data, the tool's own report has to go to stderr, or it would end up
    // inside the stream or the PNG. The inputs mix streams and YAML sources, which arrive without
    // a file name, so the tool has to tell them apart by content.
    struct Case {
        std::string command;  // run in the scratch folder
        std::string out;      // what stdout holds, or starts with
        std::string err;      // a part of stderr
    } cases[] = {
        {"compile small.yaml -o -", slurp(compiled), "standard output: "},
        {"compile - -o - < small.yaml", slurp(compiled), "standard output: "},
        {"inspect - < small.qfs", "standard input: ", ""},
        {"inspect --json - < small.yaml", "{", ""},
        {"decompile - -o - < small.qfs", slurp(source), ""},
        {"eval - --item 1 < small.yaml", "item 1 (Multiply) at 0 s: 1.5", ""},
        {"eval canvas.qfs --item 1 --out -", "\x89PNG", "written to standard output"},
        {"schema -o -", "{\n", ""},
    };
    for (const Case& c : cases) {
        // In a subshell, so that its own input comes before the fixture's /dev/null.
        const Outcome r = runCommand("(" + tool + " " + c.command + ")");
        EXPECT_EQ(r.exitCode, 0) << c.command << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.command;
        // An empty expected text is found at position 0 of any string, so those cases make no
        // demand on stderr.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.command << "\n" << r.err;
    }
    // A piped stream is checked as a file is; a show with raw bitmaps needs a folder for them.
    std::vector<uint8_t> bytes = canvasShow();
    // One byte less than the length field says, the same fault as a truncated file but arriving
    // through a pipe.
    bytes.pop_back();
    write("canvas.qfs.cut", bytes);
    // The first two fail on what the show contains and exit with 1. The other two cannot work
    // whatever the show holds, so they exit with 2.
    struct Refused {
        std::string command, message;
        int exitCode;
    } refused[] = {
        {"inspect - < canvas.qfs.cut", "standard input: byte 0: the length field says", 1},
        {"decompile -o -", "-o -: embedded stream has a raw bitmap", 1},
        {"render --out -", "--out -: standard output takes the one PNG", 2},
        {"play - --watch --headless", "--watch needs a STREAM or show source file", 2},
    };
    for (const Refused& c : refused) {
        const Outcome r = runCommand("(" + tool + " " + c.command + ")");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << "\n" << r.err;
    }
    // The commands ran inside dir_, so a tool that took the dash for an ordinary file name would
    // have left the file here.
    EXPECT_FALSE(fs::exists(dir_ / "-"));
}

// A time typed with decimals is drawn at its own millisecond (9.999 s is 9999 ms), not the one
// before, where binary rounding left it.
TEST_F(QuillfenCli, ATimeOnTheCommandLineLandsOnItsMillisecond) {
    const std::string show = (dir_ / "clock.yaml").string();
    // LocalTime returns the time it is evaluated at, so the result shows the time the tool arrived
    // at. The length of 200 is needed because --time may not go past the end of the show, and
    // 161.399 is among the cases.
    std::ofstream(show) << "nodes:\n  - {class: LocalTime}\nlength: 200\n";
    for (const char* time : {"9.999", "1.001", "0.007", "161.399", "80.3"}) {
        const Outcome r = run("eval " + show + " --item 1 --json --time " + time);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Rounded and not truncated, because the product with 1000 can fall just below the whole
        // number and truncation would then lose a millisecond.
        const double ms = std::round(std::stod(time) * 1000);
        // Both sides are narrowed to float. At 161 s neighbouring floats are about 0.000015 apart,
        // far closer than a millisecond, so a result one millisecond off cannot compare equal.
        EXPECT_EQ(nlohmann::json::parse(r.out)["value"].get<float>(),
                  static_cast<float>(ms / 1000.0))
            << time;
    }
}

}  // namespace
