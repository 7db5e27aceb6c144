// quillfen set and get as a user runs them: the file changes only where the values are, keeps
// its mode, and stays byte for byte as it was when a set is refused.

#include <sys/stat.h>

#include <fstream>

#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;

// Runs the set and get commands on a small YAML show in the fixture's directory and compares the
// whole file afterwards. One test makes several edits in a single set, then reads values back with
// get. The other runs sets that must fail, reusing one file, so each case relies on the one before
// having left it untouched. The comments and uneven spacing in the show are there to reveal any
// reformatting.
const std::string kShow = R"(nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: top, value: 3}
timeline:
  - - {node: kick, start: 0, end: 4}
)";

class QuillfenEdit : public QuillfenCli {
protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // mode changes. The mode replaces whatever the umask gave.
    fs::path source(const std::string& text, fs::perms mode) {
        const fs::path path = dir_ / "show.yaml";
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, mode);
        return path;
    }
};

TEST_F(QuillfenEdit, SetWritesTheValuesOnlyAndGetReadsThem) {
    const fs::path path =
        source(kShow, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(path, dir_ / "link.yaml");
    // kick.max is set twice and the last value, 0.5, wins. kick.min is absent from the source, so
    // its line has to be inserted.
    const Outcome set = run("set " + (dir_ / "link.yaml").string() +
                            " kick.max '[1, 2]' level.value '{link: top}' kick.min -0.5"
                            " timeline.kick.end 6 kick.max 0.5");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(slurp(path), R"(nodes:
  - class: Clamp   # limits
    name: kick
    max: 0.5         # the top
    min: -0.5
    children:
      - {class: FloatOperator, name: level, value: {link: top}}
  - {class: FloatOperator, name: top, value: 3}
timeline:
  - - {node: kick, start: 0, end: 6}
)");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.yaml")) << "written through the link";

    EXPECT_EQ(run("get " + path.string() + " level.value").out, "{link: top}\n");
    EXPECT_EQ(run("get " + path.string() + " timeline.kick.offset").out,
              "0  # default: the source leaves it out\n");
}

TEST_F(QuillfenEdit, RefusedSetLeavesTheFileAsItWas) {
    const fs::path path = source(kShow, fs::perms::owner_read | fs::perms::owner_write);
    const std::string file = path.string();
    struct Refusal {
        std::string args;
        int exitCode;
        std::string error;
    };
    // Where a valid kick.max 2 precedes the bad argument, a partial write would show up as a
    // changed file. Exit code 2 marks a malformed command line, 1 an edit the show rejects.
    for (const Refusal& r : std::vector<Refusal>{
             {"kick.max 2 nope.value 1", 1, file + ":2:3: no node is named 'nope' in the show"},
             {"kick.max 2 kick.radius 1", 1, file + ":2:5: Clamp has no field 'radius'"},
             {"kick.max '\"high\"'", 1,
              file + ":4:10: setting kick.max to \"high\": expected a number, found 'high'"},
             {"kick.max 2 kick.min", 2, "'kick.min' has no value after it"},
             {"kick.max[ 2", 2, "the address 'kick.max[' needs a list index"}}) {
        const Outcome o = run("set " + file + " " + r.args);
        EXPECT_EQ(o.exitCode, r.exitCode) << r.args << ": " << o.err;
        EXPECT_NE(o.err.find(r.error), std::string::npos) << r.args << ": " << o.err;
        EXPECT_EQ(slurp(path), kShow) << r.args;
    }
    // Counts every directory entry except the show itself.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path() != path;
    EXPECT_EQ(files, 2u) << "stdout and stderr only, no temporary file";
    EXPECT_NE(run("get " + file + " nope.value").exitCode, 0);
}

}  // namespace
