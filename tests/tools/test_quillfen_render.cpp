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

// x264 writes its settings into the stream: the fastest preset codes without CABAC, every
// slower one with it.
TEST_F(QuillfenRender, ThePresetReachesTheEncoder) {
    for (const auto& [preset, cabac] : std::vector<std::pair<std::string, std::string>>{
             {"", "cabac=0"}, {" --preset veryfast", "cabac=1"}}) {
        const std::string video = (dir_ / "preset.mp4").string();
        const Outcome r =
            run("render --size 64x64 --fps 10 --to 0.5 -q --out " + video + preset + music());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(video, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(bytes.find(cabac), std::string::npos) << "preset '" << preset << "'";
    }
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
        "            alphaFunc: 0\n"
        "            lineWidth: 0\n"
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
        const auto image = qf::files::decodePng(qf::files::readFile(png));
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
    // From a later moment: the show runs from there to the end asked for, not from the start.
    const Outcome late =
        run("play --headless --no-audio --size 64x48 --from 150 --until 150.3 "
            "--stats" +
            music());
    EXPECT_EQ(late.exitCode, 0) << late.err;
    EXPECT_NE(late.out.find(" 150."), std::string::npos) << late.out;  // its slowest moments
}

// Without --music a show plays kel_gigo.mp3 from the current folder when there is one, else the
// soundtrack that comes with the program, from any folder.
TEST_F(QuillfenRender, WithoutMusicNamedTheCurrentFolderComesFirstThenTheProgramsOwn) {
    const std::string play = "cd " + dir_.string() + " && " + QF_QUILLFEN +
                             " play --headless --no-audio --size 64x48 --until 0.3";
    const Outcome anywhere = runCommand(play);
    EXPECT_EQ(anywhere.exitCode, 0) << anywhere.err;

    std::ofstream(dir_ / "kel_gigo.mp3") << "not music";
    const Outcome here = runCommand(play);
    EXPECT_EQ(here.exitCode, 1);
    EXPECT_NE(here.err.find("kel_gigo.mp3"), std::string::npos) << here.err;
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
        for (const qf::ClassSchema& schema : qf::allClasses())
            EXPECT_GT(description["classes"].value(schema.name, 0), 0)
                << schema.name << " is missing";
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

// [SECTION] Renders that fail, are interrupted or are asked for what cannot work

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using namespace qf::testing;
using namespace std::chrono_literals;

// The video folder's entries other than the named ones.
std::vector<std::string> strangers(const fs::path& folder, std::vector<std::string> expected) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            found.push_back(name);
    }
    return found;
}

// A stand-in for ffmpeg on PATH: the three ways an encoder can fail to leave a good file.
TEST_F(QuillfenRender, AnEncoderThatFailsNeverReplacesTheVideo) {
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } encoders[] = {
        // The disk fills as the trailer is written: ffmpeg says so, yet exits with 0.
        {"full disk",
         "printf partial > \"$out\"\n"
         "echo \"Error writing trailer of $out: No space left on device\" >&2\nexit 0\n",
         "No space left on device"},
        {"exit code", "printf partial > \"$out\"\nexit 1\n", "ffmpeg could not encode"},
        {"nothing written", "exit 0\n", "ffmpeg wrote nothing"},
    };
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "video");
    const fs::path video = dir_ / "video" / "x.mp4";
    for (const auto& encoder : encoders) {
        const fs::path ffmpeg = dir_ / "bin" / "ffmpeg";
        std::ofstream(ffmpeg) << "#!/bin/sh\nfor a in \"$@\"; do out=\"${a#file:}\"; done\n"
                                 "cat >/dev/null\n"
                              << encoder.script;
        fs::permissions(ffmpeg, fs::perms::owner_all);
        std::ofstream(video) << "the old video";
        const Outcome r = runCommand("PATH=" + (dir_ / "bin").string() + ":$PATH " + QF_QUILLFEN +
                                     " render --size 32x24 --fps 10 --from 20 " +
                                     "--to 20.5 -q --out " + video.string() + music());
        EXPECT_EQ(r.exitCode, 1) << encoder.name;
        EXPECT_NE(r.err.find(encoder.message), std::string::npos) << encoder.name << "\n" << r.err;
        EXPECT_EQ(slurp(video), "the old video") << encoder.name;
        EXPECT_TRUE(strangers(dir_ / "video", {"x.mp4"}).empty()) << encoder.name;
    }
}

// The encoder's messages stay in memory: nothing is made in TMPDIR, so neither a planted link
// there nor a TMPDIR that is no folder can touch a render.
TEST_F(QuillfenRender, NothingIsWrittenToTheTemporaryFolder) {
    std::ofstream(dir_ / "not-a-folder") << "x";
    fs::create_directories(dir_ / "tmp");
    for (const fs::path& tmp : {dir_ / "not-a-folder", dir_ / "tmp"}) {
        const Outcome r = runCommand("TMPDIR=" + tmp.string() + " " + QF_QUILLFEN +
                                     " render --size 32x24 --fps 10 --from 20 --to 20.3 -q --out " +
                                     (dir_ / "x.mp4").string() + music());
        EXPECT_EQ(r.exitCode, 0) << tmp << "\n" << r.err;
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// The encoder writes a file of its own making; the replaced video's mode still carries over, as
// a picture's does.
TEST_F(QuillfenRender, ReplacedVideosAndPicturesKeepTheirMode) {
    const struct {
        const char* name;
        mode_t mode;
        std::string args;
    } outputs[] = {{"x.mp4", 0600, " --fps 10 --from 20 --to 20.3 -q"},
                   {"x.png", 0640, " --frame 20"},
                   {"%d.png", 0604, " --fps 10 --from 20 --to 20.1 -q"}};
    for (const auto& o : outputs) {
        const fs::path old = dir_ / (std::string(o.name) == "%d.png" ? "0.png" : o.name);
        std::ofstream(old) << "old";
        ::chmod(old.c_str(), o.mode);
        const Outcome r =
            run("render --size 32x24" + o.args + " --out " + (dir_ / o.name).string() + music());
        ASSERT_EQ(r.exitCode, 0) << o.name << ": " << r.err;
        EXPECT_NE(slurp(old), "old") << o.name;
        struct stat info {};
        ::stat(old.c_str(), &info);
        EXPECT_EQ(info.st_mode & 07777, o.mode) << o.name;
    }
}

// ffmpeg reads "name:" at the start of a path as a protocol: a colon in the music's name or the
// output's folder must still name files.
TEST_F(QuillfenRender, NamesWithAColonReachTheEncoderAsFiles) {
    fs::create_directories(dir_ / "a:b");
    const fs::path music = dir_ / "a:b" / "c:d.mp3";
    fs::copy_file(QF_SAMPLE_MUSIC, music);
    const std::string inside = "cd " + (dir_ / "a:b").string() + " && " + QF_QUILLFEN;
    const Outcome r = runCommand(inside +
                                 " render --size 32x24 --fps 10 --from 20 --to 20.3 -q --music "
                                 "c:d.mp3 --out ../a:b/v:w.mp4");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(fs::file_size(dir_ / "a:b" / "v:w.mp4"), 0u);
}

class QuillfenInterrupt : public QuillfenRender {
protected:
    // Starts quillfen in a process group of its own with TMPDIR set, stderr to a file.
    pid_t start(const std::string& args) {
        std::vector<std::string> words = {QF_QUILLFEN};
        std::istringstream in(args + music());
        for (std::string w; in >> w;) words.push_back(w);
        return startInGroup(words);
    }
    // Whether the process's main thread blocks SIGINT, as quillfen's does from the start of main.
    static bool blocksInterrupts(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("SigBlk:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1) & 1) != 0;
        }
        return false;
    }
};

TEST_F(QuillfenInterrupt, ARenderStoppedBySignalLeavesNothingBehind) {
    const struct {
        int signal;
        bool toGroup;  // as Ctrl-C in a terminal sends it
    } cases[] = {{SIGINT, false}, {SIGINT, true}, {SIGTERM, false}, {SIGHUP, false}};
    const fs::path folder = dir_ / "video";
    fs::create_directories(folder);
    // A show that loads at once: the time goes to frames.
    const std::string show = (dir_ / "flat.yaml").string();
    std::ofstream(show) << "nodes:\n  - {class: RenderTarget, name: screen, mode: 0, "
                           "clearFlags: 1, clearColor: \"#204060ff\"}\n"
                           "timeline:\n  - - {node: screen, start: 0, end: 160}\n";
    for (const auto& c : cases) {
        const std::string what =
            std::string(strsignal(c.signal)) + (c.toGroup ? " to the group" : "");
        std::ofstream(folder / "x.mp4") << "the old video";
        const pid_t pid = start("render " + show + " --size 64x48 --fps 30 --from 10 --to 150 " +
                                "-q --out " + (folder / "x.mp4").string());
        // Signalled while the encoder writes its partial file.
        const auto end = std::chrono::steady_clock::now() + 120s;
        int early = 0;
        while (strangers(folder, {"x.mp4"}).empty() && std::chrono::steady_clock::now() < end &&
               ::waitpid(pid, &early, WNOHANG) == 0)
            std::this_thread::sleep_for(20ms);
        ASSERT_FALSE(strangers(folder, {"x.mp4"}).empty())
            << what << ": no partial file seen; status " << early << ", " << slurp(dir_ / "stderr");
        std::this_thread::sleep_for(300ms);
        ::kill(c.toGroup ? -pid : pid, c.signal);
        const int status = waitFor(pid, 30s);
        ASSERT_TRUE(WIFEXITED(status)) << what << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << what;
        EXPECT_TRUE(strangers(folder, {"x.mp4"}).empty()) << what;
        EXPECT_EQ(slurp(folder / "x.mp4"), "the old video") << what;
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << what;
        EXPECT_FALSE(processMentions(folder.string())) << what << ": the encoder still runs";
    }
}

TEST_F(QuillfenInterrupt, PlayEndsOnAnInterruptAsOnEscape) {
    const pid_t pid = start("play --headless --no-audio --size 64x48");
    // Signalled once the program is running (its main thread blocks the signal to hand it to a
    // thread of its own), and then a little into the show.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!blocksInterrupts(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(1000ms);
    ::kill(pid, SIGINT);
    const int status = waitFor(pid, 20s);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Checked while the command line is read: the music (missing here) is never opened.
TEST_F(QuillfenRender, TimesAndOutputsAreRefusedBeforeTheMusicIsRead) {
    const std::string out = (dir_ / "x.mp4").string();
    const std::string missing = " --music " + (dir_ / "missing.mp3").string();
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--to 1e18 --out " + out, "--to: give a time from 0 to the show's length"},
        {"--from 1e308 --to 1e309 --out " + out, "--from: give a time from 0 to the show's length"},
        {"--to nan --out " + out, "--to: give a time from 0 to the show's length"},
        {"--frame inf --out " + (dir_ / "x.png").string(),
         "--frame: give a time from 0 to the show's length"},
        {"--from -1 --out " + out, "--from: give a time from 0 to the show's length"},
        {"--out " + (dir_ / "x.txt").string(), "give a video (.mp4, .mkv or .mov)"},
        {"--out " + (dir_ / "x").string(), "give a video (.mp4, .mkv or .mov)"},
        {"--out " + (dir_ / "x.gif").string(), "give a video (.mp4, .mkv or .mov)"},
    };
    for (const Case& c : cases) {
        const Outcome r = run("render " + c.args + missing);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    // A time past the music's end is refused once its length is known.
    const Outcome late = run("render --frame 161.2 --out " + (dir_ / "x.png").string() +
                             " --music " + QF_SAMPLE_MUSIC);
    EXPECT_EQ(late.exitCode, 0) << late.err << " (the sample music lasts past the show)";
}

TEST_F(QuillfenRender, RenderRefusesToOverwriteItsInputs) {
    const std::string shot = (dir_ / "shot.png").string();
    ASSERT_EQ(run("render --size 16x16 --frame 20 --out " + shot + music()).exitCode, 0);
    const std::string before = slurp(shot);
    // The music under a video's name (its decoder reads the bytes, not the name).
    const std::string copy = (dir_ / "music.mkv").string();
    fs::copy_file(QF_SAMPLE_MUSIC, copy);
    for (const std::string& args :
         {"render " + shot + " --frame 1 --out " + shot + music(),
          "render --from 20 --to 21 --music " + copy + " --out " + copy}) {
        const Outcome r = run(args);
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_NE(r.err.find("is the input"), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_EQ(slurp(shot), before);
    EXPECT_EQ(fs::file_size(copy), fs::file_size(QF_SAMPLE_MUSIC));
}

// Frames pass through read-back buffers and an encoding queue: each lands under its own number.
// The show's picture depends on the time alone (a clear colour on a curve), so a frame of the
// sequence equals the same frame rendered alone.
TEST_F(QuillfenRender, SequenceFramesEqualTheFramesRenderedAlone) {
    const std::string show = (dir_ / "ramp.yaml").string();
    std::ofstream(show) << "nodes:\n  - name: screen\n    class: RenderTarget\n    mode: 0\n"
                           "    clearFlags: 1\n"
                           "    clearColor: [{keys: [[21, 0], [21.5, 250]]}, 40, 90, 255]\n"
                           "timeline:\n  - - {node: screen, start: 0, end: 160}\n";
    const Outcome sequence = run("render " + show + " --size 48x32 --fps 10 --from 21 --to 21.4 " +
                                 "-q --out " + (dir_ / "%d.png").string() + music());
    ASSERT_EQ(sequence.exitCode, 0) << sequence.err;
    EXPECT_NE(slurp(dir_ / "0.png"), slurp(dir_ / "1.png")) << "the colour changes";
    for (int i = 0; i < 4; ++i) {
        const fs::path alone = dir_ / ("alone" + std::to_string(i) + ".png");
        char time[16];
        std::snprintf(time, sizeof time, "%.1f", 21 + i / 10.0);
        const Outcome r = run("render " + show + " --size 48x32 --frame " + time + " --out " +
                              alone.string() + music());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(slurp(alone), slurp(dir_ / (std::to_string(i) + ".png"))) << "frame " << i;
    }
}

}  // namespace

// [SECTION] One picture: plain names, standard output, sizes beyond what fits

#include "png_codec.h"

namespace {

using namespace qf::testing;

// The one PNG of --frame or --sheet goes where --out says, a % in the name too, or onto
// standard output for -.
TEST_F(QuillfenRender, OnePictureGoesToThePathAsWritten) {
    const std::string inside = "cd " + dir_.string() + " && " + QF_QUILLFEN;
    struct Case {
        std::string args;
        std::string file;  // empty: standard output
        int width;
    } cases[] = {
        {"--frame 20 --out 100%.png", "100%.png", 32},
        {"--sheet 2x1 --out sheet%d.png", "sheet%d.png", 2 * 16 + 4},
        {"--frame 20 --out -", "", 32},
        {"--sheet 1x1 --out -", "", 32},
    };
    for (const Case& c : cases) {
        const Outcome r = runCommand(inside + " render --size 32x24 -q " + c.args + music());
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        const std::string png = c.file.empty() ? r.out : slurp(dir_ / c.file);
        const auto image =
            qf::files::decodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
        EXPECT_EQ(image.width, c.width) << c.args;
        if (!c.file.empty()) {
            EXPECT_TRUE(r.out.empty()) << c.args;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "-"));
}

// A sheet's thumbnails are at most 4096 pixels a side, as large as a caption can be drawn on.
TEST_F(QuillfenRender, AWideSheetKeepsItsThumbnailsInBounds) {
    const fs::path sheet = dir_ / "sheet.png";
    const Outcome r =
        run("render --size 8192x64 --sheet 1x1 --at 20 -q --out " + sheet.string() + music());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto image = qf::files::decodePng(qf::files::readFile(sheet));
    EXPECT_EQ(image.width, 4096);
    EXPECT_EQ(image.height, 32);
}

// Frames that cannot fit in the memory the process may have are refused before anything is
// drawn, in words that name the size.
TEST_F(QuillfenRender, ASizeBeyondTheMemoryIsRefusedBeforeDrawing) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    const Outcome r = runCommand("ulimit -v 3000000 && " + std::string(QF_QUILLFEN) +
                                 " render --size 16384x16384 --frame 20 --out " +
                                 (dir_ / "x.png").string() + music());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("--size 16384x16384: drawing needs 7.0 GiB (the surface and 5 frames"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

}  // namespace
