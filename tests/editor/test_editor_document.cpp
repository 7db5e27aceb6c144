// The editor's document: every edit is written whole at once and says what it does to the
// show in play, undo gives the file back byte for byte, a save by another program is taken in
// (a faulty one refused and never written over).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "atomic_file.h"
#include "editor_document.h"

namespace {

namespace fs = std::filesystem;
using namespace qf::editor;

const std::string kShow = R"(# A comment that stays.
nodes:
  - {class: FloatOperator, name: gain, value: 2}
  - class: Clamp
    name: limited
    max: 1
    children:
      - {class: FloatOperator, value: {link: gain}}
timeline:
  - - {node: limited, start: 0, end: 10}
)";

class Document : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qf_document_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "show.yaml";
        write(kShow);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& text) {
        qf::files::writeFileAtomically(
            file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    std::string read() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_, file_;
};

TEST_F(Document, EditsAreWrittenAtOnceSayWhatTheyDoAndUndoByteForByte) {
    EditorDocument document(file_);
    SourceChange change = document.apply(document.source().set({{"gain.value", "3"}}));
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.plan.reload, "");
    ASSERT_EQ(change.plan.parameters.size(), 1u);
    EXPECT_EQ(read(), document.text());
    EXPECT_NE(read().find("{class: FloatOperator, name: gain, value: 3}"), std::string::npos);

    change = document.apply(document.source().set({{"limited.max", "{link: gain}"}}));
    EXPECT_EQ(change.plan.reload, "Clamp 'limited': max changed from a constant to a link");
    document.undo();
    document.undo();
    EXPECT_EQ(read(), kShow);
    EXPECT_TRUE(document.canRedo());
    document.redo();
    EXPECT_NE(read().find("value: 3"), std::string::npos);
    // Its own writes are no save by another program.
    EXPECT_FALSE(document.pollDisk().changed);
}

TEST_F(Document, ASaveFromOutsideIsTakenInAndAFaultyOneIsNeverWrittenOver) {
    EditorDocument document(file_);
    document.apply(document.source().set({{"gain.value", "3"}}));
    std::string other = kShow;
    other.replace(other.find("end: 10"), 7, "end: 12");
    write(other);
    SourceChange change = document.pollDisk();
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(document.text(), other);
    EXPECT_EQ(change.plan.clips.size(), 1u);
    EXPECT_FALSE(document.canUndo()) << "the undo stack starts again from the other's save";

    write("nodes: [");
    change = document.pollDisk();
    EXPECT_FALSE(change.changed);
    EXPECT_NE(change.error.find("show.yaml:"), std::string::npos) << change.error;
    EXPECT_EQ(document.text(), other);
    // Edits wait for a save that compiles: the faulty one stays on disk.
    change = document.apply(document.source().set({{"gain.value", "5"}}));
    EXPECT_FALSE(change.changed);
    EXPECT_FALSE(change.error.empty());
    EXPECT_EQ(read(), "nodes: [");
    write(other);
    EXPECT_TRUE(document.pollDisk().changed);
    EXPECT_TRUE(document.diskFault().empty());
}

}  // namespace
