// The example shows (examples/) as a new user runs them: each compiles and checks clean under
// --strict and renders a frame. The two that show scene traps (a lit torus and a floor seen
// from outside; depth of field over a merge) are compared with approved pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "atomic_file.h"
#include "png_codec.h"
#include "support/cli_fixture.h"
#include "support/gl_test.h"

namespace {

using namespace qf::testing;

std::vector<fs::path> exampleShows() {
    std::vector<fs::path> shows;
    for (const auto& entry : fs::directory_iterator(QF_EXAMPLES_DIR))
        if (entry.path().extension() == ".yaml") shows.push_back(entry.path());
    std::sort(shows.begin(), shows.end());
    return shows;
}

class ExampleShows : public QuillfenCli {
protected:
    // The frame at t seconds, rendered with the sample soundtrack at a small size.
    qf::Picture frame(const fs::path& show, double t, const std::string& size) {
        const fs::path png = dir_ / (show.stem().string() + ".png");
        const Outcome r =
            run("render " + show.string() + " --frame " + std::to_string(t) + " --size " + size +
                " --music " + QF_SAMPLE_MUSIC + " -q --out " + png.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "") << "a frame renders without a word";
        if (r.exitCode != 0) return {};
        const qf::files::RgbaImage image = qf::files::decodePng(qf::files::readFile(png));
        return {image.width, image.height, image.pixels};
    }
};

TEST_F(ExampleShows, EachCompilesChecksCleanAndRenders) {
    const std::vector<fs::path> shows = exampleShows();
    ASSERT_GE(shows.size(), 8u);
    for (const fs::path& show : shows) {
        SCOPED_TRACE(show.filename().string());
        const Outcome compiled =
            run("compile --strict " + show.string() + " -o " + (dir_ / "show.qfs").string());
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        const Outcome checked =
            run("check --strict " + show.string() + " --music " + QF_SAMPLE_MUSIC);
        EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
        EXPECT_EQ(checked.out, "");
        const qf::Picture picture = frame(show, 3, "160x120");
        ASSERT_EQ(picture.width, 160);
        // Something is drawn: not every pixel is the first one's colour.
        const bool varied = std::any_of(picture.rgba.begin(), picture.rgba.end(),
                                        [&](uint8_t v) { return v != picture.rgba[0]; });
        EXPECT_TRUE(varied) << "a picture of one colour";
    }
}

// The scene traps, as a new show draws them: a Torus and a Plane of default fields seen from
// the usual eye on +z show their outer and upper faces, and a DepthOfField whose sharp input
// is a merge reads the merge's depth (without it the whole picture is the blurred copy).
// Tolerance 2 per channel, as the other drawing goldens; QF_UPDATE_GOLDEN=1 approves anew
// (scripts/approve-pictures).
TEST_F(ExampleShows, SceneTrapsLookAsApproved) {
    struct Case {
        const char* show;
        double t;
        const char* golden;
    };
    const Case cases[] = {
        {"03-lit-textured-mesh.yaml", 2, "example_lit_textured_mesh"},
        {"06-depth-of-field.yaml", 3, "example_depth_of_field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        const qf::Picture picture = frame(fs::path(QF_EXAMPLES_DIR) / c.show, c.t, "256x192");
        ASSERT_EQ(picture.width, 256);
        expectMatchesGolden(picture, c.golden, 2);
    }
}

}  // namespace
