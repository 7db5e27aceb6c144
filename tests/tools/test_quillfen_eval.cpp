// quillfen eval as a preview of the player's frame: pictures equal the frame render writes,
// inner passes are caught as the frame completes them, histories and the music feed hold what
// the player gives them, and nodes are found by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "playback/audio_feed.h"
#include "playback/music_stream.h"
#include "png_codec.h"
#include "quillfen/frame_range.h"
#include "show_source.h"
#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;

class QuillfenEval : public QuillfenCli {
protected:
    // eval's picture of a node and render's frame at the same time and size, as PNG bytes.
    std::pair<std::string, std::string> evalAndRender(const std::string& show,
                                                      const std::string& node, double time,
                                                      const std::string& size) {
        const std::string at = " --time " + std::to_string(time);
        const fs::path evaluated = dir_ / "eval.png", rendered = dir_ / "render.png";
        const Outcome e = run("eval " + show + " --node " + node + at + " --size " + size +
                              " --out " + evaluated.string());
        EXPECT_EQ(e.exitCode, 0) << e.err;
        const Outcome r = run("render " + show + " --frame " + std::to_string(time) + " --size " +
                              size + " -q --out " + rendered.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return {slurp(evaluated), slurp(rendered)};
    }

    nlohmann::json evalJson(const std::string& args) {
        const Outcome r = run("eval " + args + " --json");
        EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.err;
        return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }

    std::string compiled(const std::string& source) {
        const std::string stream = (dir_ / "show.qfs").string();
        EXPECT_EQ(run("compile " + source + " -o " + stream).exitCode, 0);
        return stream;
    }
};

// [SECTION] Pictures

// A window pass is the frame render writes, byte for byte, also where the frame depends on the
// frames before it (the history show's colour follows a FIFO of the clock, its layer a texture
// FIFO four frames late) and at times off the frame grid.
TEST_F(QuillfenEval, AWindowPassIsTheFrameRenderWrites) {
    struct Case {
        std::string show, node;
        double time;
    } cases[] = {
        {QF_HISTORY_SHOW, "screen", 0.5},   {QF_HISTORY_SHOW, "screen", 3},
        {QF_HISTORY_SHOW, "screen", 10.01}, {QF_HISTORY_SHOW, "screen", 2.0071},
        {QF_FIXTURE_SHOW, "torusShot", 6},  {QF_FIXTURE_SHOW, "beatScreen", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node + " at " + std::to_string(c.time));
        const auto [evaluated, rendered] = evalAndRender(c.show, c.node, c.time, "64x48");
        ASSERT_FALSE(rendered.empty());
        EXPECT_TRUE(evaluated == rendered);
    }
}

// Two passes draw into one target in a frame, the window showing a copy of the first between
// them: each pass's picture is caught as it completes, and the first one's is the window.
const char* const kPasses = R"(nodes:
  - {class: RenderTarget, name: shot, mode: 1, width: 64, height: 48, clearFlags: 3}
  - {class: RenderMerge, name: redPass}
  - {class: RenderMerge, name: bluePass}
  - {class: RenderMerge, name: lonePass}
  - class: Layer2D
    name: redLayer
    srcRgbFactor: 1
    srcAlphaFactor: 1
    dstRgbFactor: 0
    dstAlphaFactor: 0
    fitWidth: 1
    children:
      - class: BitmapToRender
        children:
          - class: Rect
            position: [2, 1]
            size: [5, 3]
            color: "#f0e010ff"
            children:
              - {class: Canvas, width: 16, height: 12, fill: "#c02020ff"}
  - class: Layer2D
    name: blueLayer
    srcRgbFactor: 1
    srcAlphaFactor: 1
    dstRgbFactor: 0
    dstAlphaFactor: 0
    fitWidth: 1
    children:
      - class: BitmapToRender
        children:
          - {class: Canvas, width: 16, height: 12, fill: "#2040c0ff"}
  - {class: fxResize, name: copy, width: 64, height: 48}
  - class: RenderMerge
    name: window
    children:
      - {class: RenderTarget, mode: 0, clearFlags: 3}
      - {class: Layer2D, name: windowLayer, srcRgbFactor: 1, srcAlphaFactor: 1, dstRgbFactor: 0, dstAlphaFactor: 0, fitWidth: 1}
crossLinks:
  - {consumer: redPass, producer: shot, position: 0}
  - {consumer: redPass, producer: redLayer, position: 1}
  - {consumer: bluePass, producer: shot, position: 0}
  - {consumer: bluePass, producer: blueLayer, position: 1}
  - {consumer: lonePass, producer: shot, position: 0}
  - {consumer: lonePass, producer: blueLayer, position: 1}
  - {consumer: copy, producer: shot, position: 0}
  - {consumer: windowLayer, producer: copy, position: 0}
timeline:
  - - {node: redPass, start: 0, end: 10}
  - - {node: window, start: 0, end: 10}
  - - {node: bluePass, start: 0, end: 10}
)";

TEST_F(QuillfenEval, InnerPassesAreCaughtAsTheFrameCompletesThem) {
    const std::string show = (dir_ / "passes.yaml").string();
    std::ofstream(show) << kPasses;
    auto picture = [&](const std::string& node) {
        const Outcome r = run("eval " + show + " --node " + node + " --time 1 --size 64x48 --out " +
                              (dir_ / (node + ".png")).string());
        EXPECT_EQ(r.exitCode, 0) << node << "\n" << r.err;
        return slurp(dir_ / (node + ".png"));
    };
    ASSERT_EQ(
        run("render " + show + " --frame 1 --size 64x48 -q --out " + (dir_ / "frame.png").string())
            .exitCode,
        0);
    const std::string frame = slurp(dir_ / "frame.png");
    // The window shows the red pass through the copy at its own size: both are its picture.
    EXPECT_TRUE(picture("redPass") == frame);
    EXPECT_TRUE(picture("copy") == frame);
    EXPECT_TRUE(picture("window") == frame);
    // The blue pass draws over the target later in the same frame; the target holds its picture
    // at the end.
    const std::string blue = picture("bluePass");
    EXPECT_FALSE(blue == frame);
    EXPECT_TRUE(picture("shot") == blue);
    const qf::files::RgbaImage pixels =
        qf::files::decodePng({reinterpret_cast<const uint8_t*>(blue.data()), blue.size()});
    ASSERT_EQ(pixels.pixels.size(), 64u * 48u * 4u);
    EXPECT_EQ(pixels.pixels[0], 0x20);
    EXPECT_EQ(pixels.pixels[2], 0xc0);

    // A pass no clip draws is drawn alone after the frame, and eval says so.
    const nlohmann::json inFrame = evalJson(show + " --node redPass --time 1 --size 64x48");
    EXPECT_EQ(inFrame["drawnInFrame"], true);
    EXPECT_EQ(inFrame["source"], "texture");
    const nlohmann::json alone = evalJson(show + " --node lonePass --time 1 --size 64x48");
    EXPECT_EQ(alone["drawnInFrame"], false);
    EXPECT_EQ(alone["checksum"],
              evalJson(show + " --node bluePass --time 1 --size 64x48")["checksum"]);
    const Outcome text = run("eval " + show + " --node lonePass --time 1 --size 64x48");
    EXPECT_NE(text.out.find("drawn alone"), std::string::npos) << text.out;
}

// A lit scene, still: drawn by its clip until 10 s, alone after that.
const char* const kLitScene = R"(nodes:
  - {class: Torus, name: ring}
  - class: SceneToRender
    name: view
    children:
      - class: Camera
        eye: [0, 1, 5]
        clearFlags: 3
        clearColor: "#102030ff"
        children:
          - class: SceneAdd
            children:
              - class: SceneTransform
                translation: [3, 4, 5]
                children:
                  - {class: PointLight, diffuse: "#ff4020ff"}
              - class: Material
                ambient: "#303040ff"
                children:
                  - {class: MeshToScene, name: ringDraw}
  - {class: RenderTarget, name: shot, mode: 1, width: 64, height: 48, clearFlags: 3}
  - {class: RenderMerge, name: scenePass}
crossLinks:
  - {consumer: ringDraw, producer: ring, position: 0}
  - {consumer: scenePass, producer: shot, position: 0}
  - {consumer: scenePass, producer: view, position: 1}
length: 30
timeline:
  - - {node: scenePass, start: 0, end: 10}
)";

// A pass drawn alone is drawn in the state its clip draws it in (normals normalised, back faces
// culled, a lighting scope of its own): the same picture.
TEST_F(QuillfenEval, APassDrawnAloneLooksAsItsClipDrawsIt) {
    const std::string show = (dir_ / "lit.yaml").string();
    std::ofstream(show) << kLitScene;
    const nlohmann::json drawn = evalJson(show + " --node scenePass --time 1 --size 64x48");
    const nlohmann::json alone = evalJson(show + " --node scenePass --time 20 --size 64x48");
    EXPECT_EQ(drawn["drawnInFrame"], true);
    EXPECT_EQ(alone["drawnInFrame"], false);
    EXPECT_EQ(alone["checksum"], drawn["checksum"]);
}

// [SECTION] What the CPU side holds

// Histories hold what the player's frames left in them: the trail is the clock of the twelve
// frames up to 3 s, one per frame, each frame's time its music position in whole milliseconds.
TEST_F(QuillfenEval, HistoriesHoldTheFramesBeforeTheTime) {
    std::vector<float> trail;
    float sum = 0;
    for (int64_t frame = 180 - 11; frame <= 180; ++frame) {
        const double position = qf::cli::musicPositionOf(static_cast<double>(frame) / 60);
        trail.push_back(static_cast<float>(std::floor(position * 1000) / 1000));
        sum += trail.back();
    }
    const nlohmann::json fifo = evalJson(std::string(QF_HISTORY_SHOW) + " --node trail --time 3");
    EXPECT_EQ(fifo["elements"].get<std::vector<float>>(), trail);
    const nlohmann::json total =
        evalJson(std::string(QF_HISTORY_SHOW) + " --node trailSum --time 3");
    EXPECT_FLOAT_EQ(total["value"].get<float>(), sum);
}

// The audio target holds what the player's feed gives it at that time: a bass sum over its
// spectrum takes the value it takes in the player, and 0 without music.
TEST_F(QuillfenEval, TheMusicFeedsTheAudioTargetAsThePlayerFeedsIt) {
    const std::string show = (dir_ / "bass.yaml").string();
    std::ofstream(show) << "nodes:\n"
                           "  - {class: FloatOperator, name: samples}\n"
                           "  - {class: FloatOperator, name: aspect}\n"
                           "  - {class: FloatOperator, name: msLinear}\n"
                           "  - {class: FloatOperator, name: quality}\n"
                           "  - {class: FloatOperator, name: vertexTextures}\n"
                           "  - {class: ArrayConstant, name: audio, count: 512}\n"
                           "  - {class: ArrayFFT, name: spectrum}\n"
                           "  - {class: Sum, name: bass, range: [1, 8]}\n"
                           "crossLinks:\n"
                           "  - {consumer: spectrum, producer: audio, position: 0}\n"
                           "  - {consumer: bass, producer: spectrum, position: 0}\n"
                           "bindings: {samples: samples, aspect: aspect, msLinear: msLinear, "
                           "quality: quality, vertexTextures: vertexTextures, audio: audio}\n"
                           "length: 40\n";
    const qf::MusicStream music = qf::MusicStream::decode(QF_SAMPLE_MUSIC);
    const std::vector<uint8_t> stream = qf::authoring::compileShowFile(show);
    for (const double time : {12.5, 30.0}) {
        SCOPED_TRACE(time);
        // The player's frame at that time: the feed's hand-over, then the time.
        qf::GraphLoader loader(stream, qf::DisplaySettings{});
        loader.load();
        const auto graph = loader.release();
        qf::AudioFeed feed(music, graph->audioTarget);
        const double position = qf::cli::FrameRange::at(time, 60).position(0);
        feed.update(feed.framesAt(position));
        graph->context.setTime(static_cast<float>(time));
        const float played = qf::asScalar(graph->item(8))->getValue();
        ASSERT_NE(played, 0.0f);

        const std::string at = " --node bass --time " + std::to_string(time);
        const std::string withMusic = std::string(" --music ") + QF_SAMPLE_MUSIC;
        EXPECT_EQ(evalJson(show + at + withMusic)["value"].get<float>(), played);
        EXPECT_EQ(evalJson(show + at + " --no-audio")["value"].get<float>(), 0.0f);
    }
}

// [SECTION] Names

TEST_F(QuillfenEval, NodesGoByTheSourcesNamesOrTheOnesDecompileGivesAStream) {
    // A source: its own names; nodes without one are listed by number.
    const nlohmann::json source = evalJson(std::string(QF_HISTORY_SHOW) + " --node trailSum");
    EXPECT_EQ(source["item"], 3);
    EXPECT_EQ(source["name"], "trailSum");
    const Outcome listed = run("inspect --nodes --json " + std::string(QF_HISTORY_SHOW));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const nlohmann::json items = nlohmann::json::parse(listed.out)["items"];
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0], (nlohmann::json{{"item", 1}, {"name", "clock"}, {"class", "LocalTime"}}));
    EXPECT_EQ(items[4], (nlohmann::json{{"item", 5}, {"class", "Multiply"}}));
    const Outcome text = run("inspect --nodes " + std::string(QF_HISTORY_SHOW));
    EXPECT_NE(text.out.find("    3  trailSum                     Sum\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    5  -                            Multiply\n"), std::string::npos);

    // A stream: the names decompile gives it, each finding the node it names there.
    const std::string stream = compiled(QF_HISTORY_SHOW);
    const Outcome decompiled = run("decompile " + stream + " -o -");
    ASSERT_EQ(decompiled.exitCode, 0) << decompiled.err;
    const nlohmann::json named =
        nlohmann::json::parse(run("inspect --nodes --json " + stream).out)["items"];
    int names = 0;
    for (const nlohmann::json& node : named) {
        if (!node.contains("name")) continue;
        ++names;
        const std::string name = node["name"];
        EXPECT_NE(decompiled.out.find("name: " + name + "\n"), std::string::npos) << name;
        // The node found, whether or not eval can show its family.
        const Outcome found = run("eval " + stream + " --json --node " + name);
        const std::string item = std::to_string(node["item"].get<int>());
        EXPECT_TRUE(found.out.find("\"item\":" + item + ",") != std::string::npos ||
                    found.err.find("item " + item + " is a") != std::string::npos)
            << name << "\n"
            << found.out << found.err;
    }
    size_t inSource = 0;
    for (size_t at = 0; (at = decompiled.out.find("name: ", at)) != std::string::npos; ++at)
        ++inSource;
    EXPECT_EQ(names, static_cast<int>(inSource));
    EXPECT_GT(names, 0);
}

TEST_F(QuillfenEval, WhatCannotBeShownIsRefusedInOneLine) {
    const std::string stream = compiled(QF_HISTORY_SHOW);
    const std::string source = QF_HISTORY_SHOW;
    const std::string shortMusic = (dir_ / "short.mp3").string();
    ASSERT_EQ(runCommand("ffmpeg -v error -f lavfi -i sine=duration=1 " + shortMusic).exitCode, 0);
    struct Case {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {source + " --node trailSun", 1,
         "no node is named 'trailSun'; did you mean trailSum or trail?"},
        {stream + " --node renderMerge12", 1, "did you mean renderMerge11?"},
        {source + " --node zebra", 1, "`quillfen inspect --nodes` lists the nodes"},
        {stream + " --node zebra", 1, "the names `quillfen decompile` gives them"},
        {source + " --node clock --item 1", 2, "--item excludes --node"},
        {source + " --item 1 --no-audio --music " + shortMusic, 2, "--music excludes --no-audio"},
        {source + " --item 1 --time 5 --music " + shortMusic, 1,
         "--time 5: the show ends at 1 s, where " + shortMusic + " ends"},
    };
    for (const Case& c : cases) {
        const Outcome r = run("eval " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
