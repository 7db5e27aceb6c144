// quillfen check, and the warnings compile prints: what a user sees, and the exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;
namespace fs = std::filesystem;

// A window cleared once, and a clip on a bitmap, which draws nothing.
constexpr const char* kClipOnABitmap = R"(nodes:
  - {class: RenderTarget, name: screen, clearFlags: 1}
  - {class: Canvas, name: backdrop, width: 8, height: 8}
timeline:
  - - {node: screen, start: 0, end: 10}
  - - {node: backdrop, start: 0, end: 10}
)";

// Both halves of a test, the show source and the tool's outputs, live in dir_, which comes from
// QuillfenCli. source puts a show there and returns its path as a string, ready to be joined into
// a command line for run.
class QuillfenCheck : public QuillfenCli {
protected:
    std::string source(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a later run opens the file. Writing the same name again replaces the old text.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(QuillfenCheck, AGoodShowGetsNothingAndAMistakeItsPlace) {
    const Outcome good = run(std::string("check ") + QF_HISTORY_SHOW);
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.err, "");

    // The faulty clip is on the sixth line of kClipOnABitmap, and its opening brace is the seventh
    // character after two spaces and two dashes, hence 6:7 in the text and in the JSON. Adding a
    // line above it moves both.
    const std::string file = source("show.yaml", kClipOnABitmap);
    const Outcome warned = run("check " + file);
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_EQ(warned.out, file +
                              ":6:7: warning: Canvas 'backdrop': the clip on it draws nothing: "
                              "only render nodes draw, and this is a bitmap node; give it to a "
                              "BitmapToRender under a Layer2D, and clip the Layer2D\n");

    // --strict changes the exit code and adds a line on stderr, but the warning on stdout must
    // stay identical to the plain run.
    const Outcome strict = run("check --strict " + file);
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.out, warned.out);
    EXPECT_EQ(strict.err, "quillfen: error: 1 warning, which --strict makes errors\n");

    const Outcome json = run("check --json " + file);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto list = nlohmann::json::parse(json.out);
    // An assertion that stops the test, because list is const and indexing an empty const array is
    // undefined.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["file"], file);
    EXPECT_EQ(list[0]["line"], 6);
    EXPECT_EQ(list[0]["column"], 7);
    // Items count from 1 in the order of the nodes list, so the Canvas after the RenderTarget is
    // item 2.
    EXPECT_EQ(list[0]["item"], 2);
    EXPECT_EQ(list[0]["node"], "backdrop");
    EXPECT_EQ(list[0]["class"], "Canvas");
    EXPECT_EQ(list[0]["field"], "");
}

TEST_F(QuillfenCheck, CompilePrintsTheWarningsAndStrictWritesNothing) {
    const std::string file = source("show.yaml", kClipOnABitmap);
    const std::string stream = (dir_ / "show.qfs").string();
    const Outcome compiled = run("compile " + file + " -o " + stream);
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(compiled.out, "");
    // compile must print on stderr exactly what check prints on stdout, followed by the stream's
    // path and size. The size is read from the file just written, so the line has to agree with
    // the disk.
    EXPECT_EQ(compiled.err, run("check " + file).out + stream + ": " +
                                std::to_string(fs::file_size(stream)) + " bytes\n");

    // The stream knows no lines: its warnings are at byte offsets.
    const Outcome checked = run("check " + stream);
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the stream's path.
    EXPECT_EQ(checked.out.rfind(stream + ": byte ", 0), 0u) << checked.out;
    EXPECT_NE(checked.out.find(": warning: item 2 (Canvas): the clip on it draws nothing"),
              std::string::npos)
        << checked.out;

    // A name no earlier step has written, so that its absence afterwards is the work of --strict.
    const std::string strictOut = (dir_ / "strict.qfs").string();
    const Outcome strict = run("compile --strict " + file + " -o " + strictOut);
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find("which --strict makes errors"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(strictOut));
}

TEST_F(QuillfenCheck, MusicShowsWhichClipsStartTooLateAndFaultsEndTheCheck) {
    const std::string late = source("late.yaml", R"(nodes:
  - {class: RenderTarget, name: screen}
timeline:
  - - {node: screen, start: 0, end: 10}
    - {node: screen, start: 1000, end: 1001}
)");
    const Outcome warned = run("check " + late + " --music " + QF_SAMPLE_MUSIC);
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_NE(warned.out.find(":5:7: warning: RenderTarget 'screen': the clip starts at 1000 s, "
                              "when the music has ended"),
              std::string::npos)
        << warned.out;

    // A music file or a show that cannot be used is a failed run and exits with 1; an unknown
    // option is a faulty command line and exits with 2. The place 2:13 is the first letter of
    // Nope, after the dash, the brace and the key.
    const struct {
        std::string args;
        int exitCode;
        std::string says;
    } faults[] = {
        {"check " + late + " --music " + (dir_ / "missing.mp3").string(), 1, "missing.mp3"},
        {"check " + source("broken.yaml", "nodes:\n  - {class: Nope}\n"), 1,
         "broken.yaml:2:13: unknown class 'Nope'"},
        {"check " + late + " --strictly", 2, "check: unknown option --strictly"},
    };
    for (const auto& f : faults) {
        const Outcome r = run(f.args);
        EXPECT_EQ(r.exitCode, f.exitCode) << f.args << "\n" << r.err;
        EXPECT_NE(r.err.find(f.says), std::string::npos) << f.args << "\n" << r.err;
        // On a fault stdout stays empty, even for late.yaml, which has a warning to give when its
        // music can be read.
        EXPECT_EQ(r.out, "") << f.args;
    }
}

}  // namespace
