// Renders split into ranges: a range that starts late draws what the same frames of a render
// from the start draw, histories included; the pieces of a video join into the whole; contact
// sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "atomic_file.h"
#include "png_codec.h"
#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;

class QuillfenSplit : public QuillfenCli {
protected:
    // A show whose pictures depend on earlier frames: an ArrayFIFO behind the window's colour,
    // a RenderTextureFIFO four frames late on a layer.
    static std::string show() { return QF_HISTORY_SHOW; }
    std::string music() const { return std::string(" --music ") + QF_SAMPLE_MUSIC; }
    // ffprobe's compact output for a video.
    std::string probe(const fs::path& video) {
        const Outcome r = runCommand(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_type,nb_read_frames,duration:format=duration -of compact " +
            video.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    bool hasParallel() {
        return runCommand("parallel --version").out.find("GNU parallel") != std::string::npos;
    }
    static std::string script() { return std::string(QF_SOURCE_DIR) + "/scripts/render-parallel"; }
    static double field(const std::string& text, const std::string& prefix) {
        const size_t at = text.find(prefix);
        return at == std::string::npos ? -1.0 : std::stod(text.substr(at + prefix.size()));
    }
};

TEST_F(QuillfenSplit, PiecesOfASequenceAndSingleFramesEqualTheWholeRender) {
    for (const char* folder : {"whole", "a", "b"}) fs::create_directories(dir_ / folder);
    const std::string common = "render " + show() + " --size 48x32 --fps 10 -q" + music();
    struct Piece {
        const char* folder;
        const char* range;
        int firstFrame;  // in the whole render
        int frames;
    } pieces[] = {{"whole", "--from 0 --to 4", 0, 40},
                  {"a", "--from 0 --to 2", 0, 20},
                  {"b", "--from 2 --to 4", 20, 20}};
    for (const Piece& p : pieces) {
        const Outcome r =
            run(common + " " + p.range + " --out " + (dir_ / p.folder / "%02d.png").string());
        ASSERT_EQ(r.exitCode, 0) << p.range << "\n" << r.err;
    }
    auto frame = [&](const char* folder, int i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", i);
        return slurp(dir_ / folder / name);
    };
    EXPECT_NE(frame("whole", 19), frame("whole", 20)) << "the pictures move";
    // The layer in the middle shows the picture history: it must change from frame to frame
    // too, or the pieces would agree on a history that holds nothing.
    auto middle = [&](int i) {
        const std::string png = frame("whole", i);
        const qf::files::RgbaImage image =
            qf::files::decodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
        const size_t at =
            (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
        return std::vector<uint8_t>(image.pixels.begin() + at, image.pixels.begin() + at + 4);
    };
    for (int i = 20; i < 39; ++i)
        EXPECT_NE(middle(i), middle(i + 1)) << "frames " << i << ", " << i + 1;
    for (const Piece& p : pieces) {
        EXPECT_TRUE(frame(p.folder, p.frames).empty()) << p.folder << ": one frame too many";
        for (int i = 0; i < p.frames; ++i) {
            ASSERT_FALSE(frame(p.folder, i).empty()) << p.folder << " " << i;
            EXPECT_EQ(frame(p.folder, i), frame("whole", p.firstFrame + i))
                << p.folder << " frame " << i;
        }
    }
    // One frame, alone: the frame of the whole render at that time, at the same rate.
    for (const char* time : {"2.5", "3.9"}) {
        const fs::path shot = dir_ / "shot.png";
        const Outcome r = run("render " + show() + " --size 48x32 --fps 10 --frame " + time +
                              " --out " + shot.string() + music());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(slurp(shot), frame("whole", static_cast<int>(std::stod(time) * 10 + 0.5)))
            << time;
    }
}

// How far back a late render runs, by what its show keeps from frame to frame: a history's
// length in frames (the picture history's frames drawn), everything from the start for what
// has no bound, nothing for a history that no written frame reads.
TEST_F(QuillfenSplit, ALateRenderRunsBackAsFarAsItsHistoriesReach) {
    // The window's colour follows `colour`, made by each case's nodes.
    const std::string screen =
        "  - class: Float4Adapter\n"
        "    name: colour\n"
        "    children:\n"
        "      - {class: FloatOperator, value: {link: level}}\n"
        "      - {class: FloatOperator, value: 40}\n"
        "      - {class: FloatOperator, value: 90}\n"
        "      - {class: FloatOperator, value: 255}\n"
        "  - class: RenderMerge\n"
        "    name: screen\n"
        "    children:\n"
        "      - {class: RenderTarget, mode: 0, clearFlags: 3, clearColor: {link: colour}}\n"
        "  - {class: RenderTarget, name: plain, mode: 0, clearFlags: 3}\n";
    const std::string fifo =
        "  - {class: LocalTime, name: clock}\n"
        "  - {class: Sum, name: level, range: [0, 4]}\n"
        "  - {class: ArrayFIFO, name: trail, length: 4, mode: MODE}\n"
        "crossLinks:\n"
        "  - {consumer: trail, producer: clock, position: 0}\n"
        "  - {consumer: level, producer: trail, position: 0}\n";
    const std::string interpolator =
        "  - {class: LocalTime, name: clock}\n"
        "  - class: ArrayInterpolationTrigger\n"
        "    name: trigger\n"
        "    kind: 1\n"
        "    a: [10, 0, 0, 0]\n"
        "    children:\n"
        "      - {class: FloatOperator, value: 1}\n"
        "  - {class: MathInterpolator, name: level}\n"
        "crossLinks:\n"
        "  - {consumer: level, producer: trigger, position: 0}\n"
        "  - {consumer: level, producer: clock, position: 1}\n";
    auto withMode = [](std::string text, const char* mode) {
        return text.replace(text.find("MODE"), 4, mode);
    };
    const std::string always = "timeline:\n  - - {node: screen, start: 0, end: 160}\n";
    struct Case {
        const char* name;
        std::string source;    // empty: the history show
        std::string expected;  // the line on stderr, or empty for none
    } cases[] = {
        // 12 values (11 before the current one), 5 pictures (4 before), each with one frame
        // more for the first run frame, and one for the frame it follows.
        {"both histories", "", "running 13 frames before 2.000 s first, drawing the last 6"},
        {"a shifting FIFO", "nodes:\n" + screen + withMode(fifo, "0") + always,
         "running 5 frames before 2.000 s first, drawing the last 0"},
        {"a ring FIFO", "nodes:\n" + screen + withMode(fifo, "1") + always,
         "running 20 frames before 2.000 s first, drawing the last 0"},
        {"an interpolator", "nodes:\n" + screen + interpolator + always,
         "running 20 frames before 2.000 s first, drawing the last 0"},
        {"a history read only before",
         "nodes:\n" + screen + withMode(fifo, "0") +
             "timeline:\n  - - {node: screen, start: 0, end: 1}\n"
             "    - {node: plain, start: 1, end: 160}\n",
         ""},
    };
    for (const Case& c : cases) {
        std::string show = QuillfenSplit::show();
        if (!c.source.empty()) {
            show = (dir_ / "case.yaml").string();
            std::ofstream(show) << c.source;
        }
        const Outcome r = run("render " + show + " --size 16x16 --fps 10 --from 2 --to 2.2 --out " +
                              (dir_ / "%d.png").string() + music());
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        if (c.expected.empty())
            EXPECT_EQ(r.err.find("running"), std::string::npos) << c.name << "\n" << r.err;
        else
            EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.name << "\n" << r.err;
    }
}

// The pieces of a video, joined by the concat demuxer, copy the whole render's pictures; each
// piece carries its own stretch of the music, sounding from its first moment.
TEST_F(QuillfenSplit, VideoPiecesJoinIntoTheWholeRender) {
    const std::string common = "render " + show() + " --size 32x24 --fps 10 -q" + music();
    for (const auto& [name, range] : {std::pair{"whole.mp4", "--from 0 --to 4"},
                                      {"a.mp4", "--from 0 --to 2"},
                                      {"b.mp4", "--from 2 --to 4"}}) {
        const Outcome r = run(common + " " + range + " --out " + (dir_ / name).string());
        ASSERT_EQ(r.exitCode, 0) << range << "\n" << r.err;
    }
    std::ofstream(dir_ / "list.ffconcat")
        << "ffconcat version 1.0\nstream\nexact_stream_id 0x1\nfile 'a.mp4'\nfile 'b.mp4'\n";
    const Outcome join =
        runCommand("ffmpeg -v error -y -f concat -safe 0 -i " + (dir_ / "list.ffconcat").string() +
                   " -c copy " + (dir_ / "joined.mp4").string());
    ASSERT_EQ(join.exitCode, 0) << join.err;
    const std::string whole = probe(dir_ / "whole.mp4"), joined = probe(dir_ / "joined.mp4");
    EXPECT_EQ(field(joined, "codec_type=video|duration="), 4.0) << joined;
    EXPECT_NE(joined.find("nb_read_frames=40"), std::string::npos) << joined;
    EXPECT_NE(whole.find("nb_read_frames=40"), std::string::npos) << whole;
    // The loudest sample in the 20 ms from `at` of a video's sound.
    auto loudest = [&](const std::string& video, const char* at) {
        const Outcome r = runCommand("ffmpeg -v error -i " + (dir_ / video).string() + " -ss " +
                                     at + " -map 0:a -t 0.02 -ac 1 -f s16le -");
        int most = 0;
        for (size_t i = 0; i + 1 < r.out.size(); i += 2)
            most = std::max(
                most, std::abs(static_cast<int16_t>(static_cast<uint8_t>(r.out[i]) |
                                                    static_cast<uint8_t>(r.out[i + 1]) << 8)));
        return most;
    };
    for (const char* piece : {"a.mp4", "b.mp4"}) {
        const std::string info = probe(dir_ / piece);
        EXPECT_NEAR(field(info, "codec_type=audio|duration="), 2.0, 0.001) << piece << info;
    }
    // Sound from the first moment of the later piece, as loud as the whole render's there: no
    // silence from a decoder warming up after a seek.
    const int whole2 = loudest("whole.mp4", "2");
    ASSERT_GT(whole2, 100) << "the music sounds at 2 s";
    EXPECT_GT(loudest("b.mp4", "0"), whole2 / 2);
}

// GNU parallel runs the ranges; the joined video has the whole render's frames, length and sound.
TEST_F(QuillfenSplit, RenderParallelJoinsItsPieces) {
    if (runCommand("parallel --version").out.find("GNU parallel") == std::string::npos)
        GTEST_SKIP() << "GNU parallel is not installed";
    const std::string script = std::string(QF_SOURCE_DIR) + "/scripts/render-parallel";
    const Outcome r = runCommand(
        script + " --quillfen " + QF_QUILLFEN + " --out " + (dir_ / "show.mp4").string() +
        " --from 0 --to 3 --fps 10 -j 2 -- " + show() + " --size 32x24" + music());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string info = probe(dir_ / "show.mp4");
    EXPECT_NE(info.find("codec_type=video|duration=3.000000|nb_read_frames=30"), std::string::npos)
        << info;
    EXPECT_NEAR(field(info, "codec_type=audio|duration="), 3.0, 0.001) << info;
    EXPECT_NEAR(field(info, "format|duration="), 3.0, 0.001) << info;
    // Nothing left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3)
        << "show.mp4, stdout and stderr";

    // Arguments it cannot use are refused before any work, in words.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"", "--out is required"},
        {"--out x.gif", "give a video"},
        {"--out x.mp4 --fps 0", "--fps"},
        {"--out x.mp4 --from 3 --to 2", "must be after --from"},
        {"--out x.mp4 -j none", "--jobs"},
        {"--out x.mp4 --bogus", "unknown option"},
        {"--out " + (dir_ / "no" / "x.mp4").string(), "does not exist"},
    };
    for (const Case& c : cases) {
        const Outcome bad = runCommand(script + " --quillfen " + QF_QUILLFEN + " " + c.args);
        EXPECT_NE(bad.exitCode, 0) << c.args;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << c.args << "\n" << bad.err;
    }
    EXPECT_EQ(runCommand(script + " --help").exitCode, 0);
}

// The joined video follows render's rules for an output, which render checks before any piece
// runs: never over one of its inputs or a folder, and a replaced file keeps its mode. Without
// --from and --to it is the whole show.
TEST_F(QuillfenSplit, RenderParallelKeepsRendersRulesForItsOutput) {
    if (!hasParallel()) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string source = (dir_ / "short.yaml").string();
    std::ofstream(source) << "nodes:\n  - {class: RenderTarget, name: screen, mode: 0, "
                             "clearFlags: 1}\nlength: 1.5\ntimeline:\n  - - {node: screen, "
                             "start: 0, end: 30}\n";
    const fs::path music = dir_ / "music.mkv", stream = dir_ / "stream.mp4";
    fs::copy_file(QF_SAMPLE_MUSIC, music);
    ASSERT_EQ(run("compile " + source + " -o " + stream.string()).exitCode, 0);
    fs::create_directories(dir_ / "folder.mp4");
    const fs::path old = dir_ / "old.mp4";
    std::ofstream(old) << "the old video";
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        fs::path out;
        std::string show, message;  // message empty: it renders
    } cases[] = {
        {music, source, "is the input"},
        {stream, stream.string(), "is the input"},
        {dir_ / "folder.mp4", source, "is a folder"},
        {old, source, ""},
    };
    for (const Case& c : cases) {
        const std::string before = fs::is_regular_file(c.out) ? slurp(c.out) : "";
        const Outcome r =
            runCommand(script() + " --quillfen " + QF_QUILLFEN + " --out " + c.out.string() +
                       " --fps 10 -j 2 -- " + c.show + " --size 32x24 --music " + music.string());
        if (!c.message.empty()) {
            EXPECT_NE(r.exitCode, 0) << c.out;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.out << "\n" << r.err;
            if (fs::is_regular_file(c.out)) {
                EXPECT_EQ(slurp(c.out), before) << c.out;
            }
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(probe(c.out).find("codec_type=video|duration=1.500000|nb_read_frames=15"),
                  std::string::npos)
            << probe(c.out);
        EXPECT_EQ(fs::status(c.out).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.mp4"));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".render-parallel", 0), 0u)
            << entry.path();
}

// A signal to the script (or, as Ctrl-C sends it, to its process group) stops every piece at
// once: it ends with 128 + the signal within seconds, no piece runs on, the partial files are
// gone and the old video stays.
TEST_F(QuillfenSplit, RenderParallelStopsItsPiecesOnASignal) {
    if (!hasParallel()) GTEST_SKIP() << "GNU parallel is not installed";
    const fs::path folder = dir_ / "video";
    fs::create_directories(folder);
    const std::string source = (dir_ / "flat.yaml").string();
    std::ofstream(source) << "nodes:\n  - {class: RenderTarget, name: screen, mode: 0, "
                             "clearFlags: 1}\ntimeline:\n  - - {node: screen, start: 0, end: "
                             "160}\n";
    // Whether a piece has begun its partial file.
    auto pieceWriting = [&] {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename().string().rfind(".piece", 0) == 0) return true;
        return false;
    };
    const struct {
        int signal;
        bool toGroup;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGINT, true}};
    for (const auto& c : cases) {
        const std::string what =
            std::string(strsignal(c.signal)) + (c.toGroup ? " to the group" : "");
        std::ofstream(folder / "x.mp4") << "the old video";
        const pid_t pid = startInGroup({script(), "--quillfen", QF_QUILLFEN, "--out",
                                        (folder / "x.mp4").string(), "--fps", "60", "-j", "2", "--",
                                        source, "--size", "160x120", "--music", QF_SAMPLE_MUSIC});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int early = 0;
        while (!pieceWriting() && std::chrono::steady_clock::now() < end &&
               ::waitpid(pid, &early, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(pieceWriting())
            << what << ": status " << early << ", " << slurp(dir_ / "stderr");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(c.toGroup ? -pid : pid, c.signal);
        const int status = waitFor(pid, std::chrono::seconds(30));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        ASSERT_TRUE(WIFEXITED(status)) << what << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << what << "\n" << slurp(dir_ / "stderr");
        EXPECT_LT(seconds, 5.0) << what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << what;
        EXPECT_EQ(slurp(folder / "x.mp4"), "the old video") << what;
        EXPECT_FALSE(processMentions(folder.string())) << what << ": a piece still runs";
    }
}

TEST_F(QuillfenSplit, ContactSheetHasItsCellsCaptionedAndDistinct) {
    const fs::path sheet = dir_ / "sheet.png";
    struct Case {
        std::string args;
        int columns, rows, thumbWidth, thumbHeight;
    } cases[] = {
        // 64x48 frames: thumbnails 64 / columns wide, aspect kept.
        {"--sheet 3x2", 3, 2, 21, 16},
        {"--sheet 2x1 --at 1,3.5", 2, 1, 32, 24},
    };
    for (const Case& c : cases) {
        const Outcome r = run("render " + show() + " --size 64x48 --fps 10 --from 0 --to 4 " +
                              c.args + " --out " + sheet.string() + music());
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        const auto image = qf::files::decodePng(qf::files::readFile(sheet));
        // Cells 4 pixels apart.
        ASSERT_EQ(image.width, c.columns * c.thumbWidth + (c.columns - 1) * 4) << c.args;
        ASSERT_EQ(image.height, c.rows * c.thumbHeight + (c.rows - 1) * 4) << c.args;
        // Each cell's top-left corner (clear of the caption) shows its own moment.
        std::set<std::vector<uint8_t>> corners;
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column) {
                const auto at = static_cast<long>(
                    (row * (c.thumbHeight + 4) * image.width + column * (c.thumbWidth + 4)) * 4);
                corners.emplace(image.pixels.begin() + at, image.pixels.begin() + at + 4);
                // The caption: white, which the show never is.
                int white = 0;
                for (int y = 0; y < c.thumbHeight; ++y)
                    for (int x = 0; x < c.thumbWidth; ++x) {
                        const uint8_t* p =
                            &image.pixels[static_cast<size_t>(at) +
                                          static_cast<size_t>((y * image.width + x) * 4)];
                        white += std::min({p[0], p[1], p[2]}) > 200;
                    }
                EXPECT_GT(white, 0) << c.args << ": cell " << row << "," << column;
            }
        EXPECT_EQ(static_cast<int>(corners.size()), c.columns * c.rows) << c.args;
    }
    // A cell shows the frame that `render --frame` gives there, histories included: the
    // window's colour (top left) and the late picture's (the middle) are flat, so scaling keeps
    // them.
    const Outcome r =
        run("render " + show() + " --size 96x64 --fps 10 --sheet 3x1 --at 3.5,0.7,2 " + "--out " +
            sheet.string() + music());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto cells = qf::files::decodePng(qf::files::readFile(sheet));
    const char* times[] = {"3.5", "0.7", "2"};
    for (int cell = 0; cell < 3; ++cell) {
        const fs::path shot = dir_ / "shot.png";
        const Outcome alone = run("render " + show() + " --size 96x64 --fps 10 --frame " +
                                  times[cell] + " --out " + shot.string() + music());
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        const auto frame = qf::files::decodePng(qf::files::readFile(shot));
        const int left = cell * (32 + 4);
        for (const auto& [fx, fy, sx, sy] :
             {std::array{0, 0, left, 0}, std::array{48, 32, left + 16, 10}}) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(cells.pixels[static_cast<size_t>((sy * cells.width + sx) * 4 + c)],
                          frame.pixels[static_cast<size_t>((fy * frame.width + fx) * 4 + c)])
                    << "moment " << times[cell] << " at " << fx << "," << fy;
        }
    }

    const Outcome tooMany = run("render --sheet 1x1 --at 1,2 --out " + sheet.string() + music());
    EXPECT_NE(tooMany.exitCode, 0);
    EXPECT_NE(tooMany.err.find("more moments"), std::string::npos) << tooMany.err;
}

}  // namespace
