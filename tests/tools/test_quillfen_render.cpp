// quillfen render and play, run as a user runs them: videos that ffprobe reads with the asked
// duration and frame count, identical frames from identical commands, and every start-up
// failure with its message and exit code.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "atomic_file.h"
#include "core/operator_schema.h"
#include "png_codec.h"
#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;

class QuillfenRender : public QuillfenCli {
protected:
    std::string music() const { return std::string(" --music ") + QF_SAMPLE_MUSIC; }
};

TEST_F(QuillfenRender, VideoHasTheAskedDurationFramesAndSound) {
    const std::string video = (dir_ / "show.mp4").string();
    const Outcome r =
        run("render --size 96x64 --fps 25 --from 20 --to 22 -q --out " + video + music());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Outcome probe = runCommand(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,nb_read_frames,width,height:format=duration -of compact " +
        video);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("stream|codec_type=video|width=96|height=64|nb_read_frames=50"),
              std::string::npos)
        << probe.out;
    EXPECT_NE(probe.out.find("codec_type=audio"), std::string::npos) << probe.out;
    const size_t at = probe.out.find("format|duration=");
    ASSERT_NE(at, std::string::npos) << probe.out;
    EXPECT_NEAR(std::stod(probe.out.substr(at + 16)), 2.0, 0.05);
    // Nothing but the video is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3)
        << "show.mp4, stdout and stderr";
}

TEST_F(QuillfenRender, SameCommandTwiceGivesIdenticalFrames) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    for (const char* folder : {"a", "b"}) {
        const Outcome r = run("render --size 64x48 --fps 10 --from 21 --to 21.5 -q --out " +
                              (dir_ / folder / "%03d.png").string() + music());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const char* frame : {"000.png", "001.png", "004.png"}) {
        const std::string a = slurp(dir_ / "a" / frame), b = slurp(dir_ / "b" / frame);
        EXPECT_FALSE(a.empty()) << frame;
        EXPECT_EQ(a, b) << frame;
    }
    EXPECT_FALSE(fs::exists(dir_ / "a" / "005.png")) << "0.5 s at 10 fps is five frames";
    // The music reaches the pictures: frames of different blocks differ.
    EXPECT_NE(slurp(dir_ / "a" / "000.png"), slurp(dir_ / "a" / "003.png"));
}

TEST_F(QuillfenRender, OneFrameIntoAPng) {
    const Outcome r =
        run("render --size 32x32 --frame 30 --out " + (dir_ / "shot.png").string() + music());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / "shot.png").substr(1, 3), "PNG");
}

// A tilted white square drawn straight into the window: its edges are antialiased exactly when
// the window has samples, in a render as in a play.
TEST_F(QuillfenRender, TheWindowsSamplesSmoothWhatIsDrawnIntoIt) {
    const std::string source =
        "nodes:\n"
        "  - class: SceneToRender\n"
        "    name: render\n"
        "    children:\n"
        "      - class: Camera\n"
        "        eye: [0, 0, 5]\n"
        "        fieldOfView: 45\n"
        "        zoom: [1, 1]\n"
        "        aspect: 1\n"
        "        clearFlags: 3\n"
        "        nearPlane: 1\n"
        "        farPlane: 100\n"
        "        children:\n"
        "          - class: DrawStyle\n"
        "            faces: 2\n"
        "            polygonMode: 2\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                rotation: [0, 0, 0.3]\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - class: MeshToScene\n"
        "                    children:\n"
        "                      - {class: Plane, segments: [2, 2], size: [2, 2]}\n"
        "timeline:\n"
        "  - - {node: render, start: 0, end: 10}\n";
    const std::string show = (dir_ / "square.yaml").string();
    std::ofstream(show) << source;
    struct Case {
        const char* samples;
        bool smooth;
    } cases[] = {{"4", true}, {"2", true}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const std::string png = (dir_ / "square.png").string();
        const Outcome r = run("render " + show + music() + " --size 64x64 --frame 1 --out " + png +
                              " -q --screen-samples " + c.samples);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto image = qf::authoring::decodePng(qf::authoring::readFile(png));
        std::set<int> reds;
        for (size_t i = 0; i < image.pixels.size(); i += 4) reds.insert(image.pixels[i]);
        const bool between =
            std::any_of(reds.begin(), reds.end(), [](int v) { return v > 16 && v < 240; });
        EXPECT_EQ(between, c.smooth) << reds.size() << " shades";
    }
}

TEST_F(QuillfenRender, FailuresNameWhatIsWrong) {
    const std::string out = " --out " + (dir_ / "x.mp4").string();
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"render --music " + (dir_ / "missing.mp3").string() + out, "missing.mp3"},
        {"render --size 0x10" + music() + out, "--size"},
        {"render --aspect sideways" + music() + out, "--aspect"},
        {"render --fps 0" + music() + out, "--fps"},
        {"render --from 5 --to 4" + music() + out, "--to"},
        {"render" + music() + " --out " + (dir_ / "%d%d.png").string(), "%d"},
        {"render" + music() + " --out " + (dir_ / "no" / "such" / "x.mp4").string(),
         "does not exist"},
        {"render --frame 3" + music() + out, "--frame writes a .png"},
        {"play --headless --no-audio --music " + (dir_ / "missing.mp3").string(), "missing.mp3"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // A stream that is not one: the loader's offset and reason, for play as for render.
    const std::string broken = (dir_ / "broken.qfs").string();
    std::ofstream(broken) << "not a stream";
    for (const std::string& command : {"play --headless --no-audio" + music() + " " + broken,
                                       "render" + music() + out + " " + broken}) {
        const Outcome r = run(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("broken.qfs"), std::string::npos) << command << "\n" << r.err;
    }
    // A window needs a display.
    const Outcome noDisplay = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " +
                                         std::string(QF_QUILLFEN) + " play" + music());
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_NE(noDisplay.err.find("no display"), std::string::npos) << noDisplay.err;

    // Junk where the music should be.
    const std::string junk = (dir_ / "junk.mp3").string();
    std::ofstream(junk) << "this is not an mp3 file at all";
    const Outcome r = run("render --music " + junk + out);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("junk.mp3"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.mp4"));
}

TEST_F(QuillfenRender, HeadlessPlayRunsToTheGivenEndAndExitsCleanly) {
    const Outcome r = run("play --headless --no-audio --size 64x48 --until 0.3" + music());
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

namespace {

using namespace qf::testing;

TEST_F(QuillfenCli, EvalDrawsRenderItemsHeadless) {
    const std::string source = (dir_ / "targets.yaml").string();
    std::ofstream(source) << "nodes:\n"
                             "  - {class: RenderTarget, mode: 1, width: 40, height: 30, "
                             "clearFlags: 1, clearColor: \"#ff8000ff\"}\n"
                             "  - {class: RenderTarget, mode: 0, clearFlags: 1, clearColor: "
                             "\"#0080ffff\"}\n";
    // An off-screen target is read from its texture, at the texture's size.
    const Outcome texture =
        run("eval " + source + " --item 1 --json --out " + (dir_ / "t.png").string());
    ASSERT_EQ(texture.exitCode, 0) << texture.err;
    EXPECT_NE(texture.out.find("\"width\":40"), std::string::npos) << texture.out;
    EXPECT_NE(texture.out.find("\"source\":\"texture\""), std::string::npos) << texture.out;
    EXPECT_EQ(slurp(dir_ / "t.png").substr(1, 3), "PNG");
    // A window target is read from the screen, at --size.
    const Outcome screen = run("eval " + source + " --item 2 --size 32x16 --json");
    ASSERT_EQ(screen.exitCode, 0) << screen.err;
    EXPECT_NE(screen.out.find("\"width\":32"), std::string::npos) << screen.out;
    EXPECT_NE(screen.out.find("\"height\":16"), std::string::npos) << screen.out;
    EXPECT_NE(screen.out.find("\"source\":\"screen\""), std::string::npos) << screen.out;
}

}  // namespace

namespace {

using namespace qf::testing;

// Both shows use every class: the showcase, so that every class is seen working, and the
// fixture, so that the tests exercise every class. Losing one (a scene dropped, a link renamed)
// must not go unnoticed. The fixture also gives values in every way a record can, and fills
// every binding: its decompiled source shows each.
TEST_F(QuillfenRender, BothShowsUseEveryClassAndTheFixtureEveryModeAndBinding) {
    for (const std::string& stream : {std::string(), std::string(QF_FIXTURE_SHOW)}) {
        SCOPED_TRACE(stream.empty() ? "the embedded showcase" : stream);
        const Outcome r = run("inspect --json " + stream);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json description = nlohmann::json::parse(r.out);
        for (const qf::ClassSpec& spec : qf::allClasses())
            EXPECT_GT(description["classes"].value(spec.name, 0), 0) << spec.name << " is missing";
        EXPECT_EQ(description["bindings"], 8);
    }

    const std::string source = (dir_ / "fixture.yaml").string();
    ASSERT_EQ(run("compile " + std::string(QF_FIXTURE_SHOW) + " -o " + (dir_ / "f.qfs").string())
                  .exitCode,
              0);
    ASSERT_EQ(run("decompile " + (dir_ / "f.qfs").string() + " -o " + source).exitCode, 0);
    const std::string text = slurp(source);
    for (const char* mark : {"keys:", "link:", "mode:", "loading:", "crossLinks:", "screenWidth:",
                             "screenHeight:", "audio:", "vertexTextures:"})
        EXPECT_NE(text.find(mark), std::string::npos) << mark;
}

}  // namespace
