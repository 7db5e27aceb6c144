/*
 * Gives drawing tests one shared headless window, compares pictures with stored PNG files and
 * turns YAML shows into loaded graphs. The window is made on the first call and kept until the
 * program ends, so GlTest::SetUp asks for it before its first GL call. loadShowSource keeps the
 * YAML text beside the graph, and TestShow::node parses that text again to turn a name into an
 * item number.
 */
#include "support/gl_test.h"

#include <yaml-cpp/yaml.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "atomic_file.h"
#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "png_codec.h"
#include "scene/drawing_families.h"
#include "show_source.h"

namespace qf::testing {

MainWindow& testWindow() {
    static std::unique_ptr<MainWindow> window = createHeadlessWindow(kTestScreen, kTestScreen, 0);
    return *window;
}

void expectMatchesGolden(const Picture& picture, const std::string& name, int tolerance) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(QF_GOLDEN_DIR) / (name + ".png");
    const auto encode = [](const Picture& p) {
        files::RgbaImage image;
        image.width = p.width;
        image.height = p.height;
        image.pixels = p.rgba;
        return files::encodePng(image);
    };
    const char* update = std::getenv("QF_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the file; the test then returns without comparing
    // anything.
    if (update && std::string(update) == "1") {
        files::writeFileAtomically(golden, encode(picture));
        return;
    }
    ASSERT_TRUE(fs::exists(golden))
        << "no golden image " << golden << " (run with QF_UPDATE_GOLDEN=1 to make it)";
    const auto bytes = files::readFile(golden);
    const files::RgbaImage expected = files::decodePng(bytes);
    // The loop below indexes both pixel buffers by the picture's size, so a size mismatch has to
    // end the comparison here.
    ASSERT_EQ(expected.width, picture.width);
    ASSERT_EQ(expected.height, picture.height);
    Picture diff = picture;
    int worst = 0;
    int64_t differing = 0;
    for (size_t i = 0; i < picture.rgba.size(); ++i) {
        const int d = std::abs(int(picture.rgba[i]) - int(expected.pixels[i]));
        worst = std::max(worst, d);
        if (d > tolerance) ++differing;
        // Differences scaled up, opaque, so a look shows where they are.
        diff.rgba[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(std::min(255, d * 8));
    }
    if (differing > 0) {
        const fs::path out = fs::current_path() / "golden-failures";
        fs::create_directories(out);
        files::writeFileAtomically(out / (name + ".actual.png"), encode(picture));
        files::writeFileAtomically(out / (name + ".diff.png"), encode(diff));
        ADD_FAILURE() << name << ": " << differing << " channel values differ by more than "
                      << tolerance << " (worst " << worst << "); see " << out;
    }
}

namespace {

// Item numbers of named nodes: the stream numbers nodes in pre-order from 1.
void collectNames(const YAML::Node& nodes, std::vector<std::string>& names) {
    if (!nodes || !nodes.IsSequence()) return;
    for (const YAML::Node& node : nodes) {
        // Unnamed nodes add an empty string, since a skipped one would shift the number of every
        // node after it.
        names.push_back(node["name"] ? node["name"].as<std::string>() : std::string());
        collectNames(node["children"], names);
    }
}

}  // namespace

Operator* TestShow::node(const std::string& name) const {
    std::vector<std::string> names;
    collectNames(YAML::Load(source)["nodes"], names);
    // Index 0 is item 1; when two nodes share a name, the first in pre-order is returned.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return graph->item(static_cast<int32_t>(i + 1));
    ADD_FAILURE() << "no node named " << name;
    return nullptr;
}

TestShow loadShowSource(const std::string& yaml, bool precalculate) {
    registerDrawingFamilies();
    TestShow show;
    show.source = yaml;
    show.stream = authoring::compileShow(yaml, "test.yaml");
    DisplaySettings settings;
    GraphLoader loader(show.stream, settings);
    // Drawn into the test pbuffer; the bindings keep the default display.
    loader.graph().context.setScreenSize(kTestScreen, kTestScreen);
    // The drawing context is on the heap, so this pointer stays good when show is moved to the
    // caller.
    loader.graph().context.attachDrawing(show.drawing.get());
    loader.readStream();
    if (precalculate) loader.precalculate();
    show.graph = loader.release();
    return show;
}

void GlTest::SetUp() {
    testWindow();
    registerDrawingFamilies();
    show_.setScreenSize(kTestScreen, kTestScreen);
    show_.attachDrawing(&drawing_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl.Viewport(0, 0, kTestScreen, kTestScreen);
}

void GlTest::TearDown() {
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

}  // namespace qf::testing
