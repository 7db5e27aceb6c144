// Files the tools write and read: outputs whole or not at all with the mode of the file they
// replace, temporary files private and unguessable, inputs only regular files of bounded size.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "atomic_file.h"

namespace {

using namespace qf::files;
namespace fs = std::filesystem;

// Each test works in a scratch folder of its own, dir_, named after the process and the test so
// that parallel runs do not meet. It is removed afterwards even when an ASSERT ended the test
// early.
class AtomicFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qf_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string read(const fs::path& path) {
        // A file that cannot be opened yields an empty string, so a missing output shows up as a
        // failed comparison with the expected text.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t modeOf(const fs::path& path) {
        // Zeroed first, so a failed stat gives mode 0. The mask drops the file type and keeps the
        // permission, setuid, setgid and sticky bits.
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    static std::vector<uint8_t> bytes(const std::string& text) {
        return {text.begin(), text.end()};
    }

    fs::path dir_;
};

TEST_F(AtomicFiles, AReplacedFileKeepsItsMode) {
    // The umask can be read only by setting it, so it is changed and put back at once; the last
    // check needs its real value.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // 0444 has no write bit, yet the file must be replaced: renaming over a file asks for write
    // permission on the folder, not on the file.
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        const fs::path file = dir_ / ("out" + std::to_string(mode));
        std::ofstream(file) << "old";
        ::chmod(file.c_str(), mode);
        writeFileAtomically(file, bytes("new"));
        EXPECT_EQ(read(file), "new") << std::oct << mode;
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
    }
    // A new file gets what the umask gives.
    writeFileAtomically(dir_ / "fresh", bytes("x"));
    // Under the common umask 022 this is 0644.
    EXPECT_EQ(modeOf(dir_ / "fresh"), 0666 & ~mask);
}

TEST_F(AtomicFiles, TemporaryFilesArePrivateUnguessableAndGoAway) {
    const fs::path target = dir_ / "video.mp4";
    std::set<fs::path> names;
    {
        // Both are alive together, so a fixed temporary name would clash. Neither is committed and
        // one is written: leaving the scope must delete the empty one and the half-written one
        // alike.
        AtomicFile a(target, ".mp4"), b(target, ".mp4");
        for (const AtomicFile* f : {&a, &b}) {
            names.insert(f->temporaryPath());
            // A rename is atomic only within one file system, hence a temporary file in the
            // target's own folder.
            EXPECT_EQ(f->temporaryPath().parent_path(), dir_);
            EXPECT_EQ(f->temporaryPath().extension(), ".mp4");
            EXPECT_EQ(modeOf(f->temporaryPath()), 0600u);
        }
        a.write(bytes("half"));
    }
    EXPECT_EQ(names.size(), 2u) << "two files for one target get two names";
    EXPECT_TRUE(fs::is_empty(dir_)) << "uncommitted temporary files are removed";
    EXPECT_FALSE(fs::exists(target));
}

// A link planted under the output's name is replaced, never written through.
TEST_F(AtomicFiles, APlantedLinkIsReplacedNotFollowed) {
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, dir_ / "out");
    writeFileAtomically(dir_ / "out", bytes("new"));
    // Reading out alone could not tell the cases apart: through a followed link it would also say
    // new.
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(dir_ / "out"));
    EXPECT_EQ(read(dir_ / "out"), "new");
}

// A folder, pipe or device under the target's name would be renamed over: refused, and no
// temporary file is made.
TEST_F(AtomicFiles, ATargetThatIsNoFileIsRefused) {
    fs::create_directories(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path target;
        const char* message;
    } cases[] = {{dir_ / "folder", "is a folder"}, {dir_ / "fifo", "is not a regular file"}};
    for (const auto& c : cases) {
        try {
            writeFileAtomically(c.target, bytes("new"));
            ADD_FAILURE() << c.target << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.target << ": " << e.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    // The folder and the pipe; a third entry would be a left-over temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    EXPECT_EQ(outputRefusal("/dev/null").empty(), false);
    // An empty string means no objection: a target that does not exist yet is fine.
    EXPECT_EQ(outputRefusal(dir_ / "missing"), "");
}

TEST_F(AtomicFiles, InputsMustBeRegularFilesOfBoundedSize) {
    // Opening a pipe to read blocks until a writer comes, so the kind of file has to be settled
    // without waiting on it.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    std::ofstream(dir_ / "small") << "12345";
    fs::resize_file(dir_ / "small", 5);
    std::ofstream(dir_ / "sparse").close();
    fs::resize_file(dir_ / "sparse", uint64_t{3} << 30);  // 3 GB without using the disk
    const struct {
        fs::path path;
        uint64_t limit;
        const char* message;
    } cases[] = {
        {"/dev/zero", kMaxSourceBytes, "is not a regular file"},
        {dir_ / "fifo", kMaxSourceBytes, "is not a regular file"},
        {dir_, kMaxSourceBytes, "is a folder"},
        {dir_ / "sparse", kMaxStreamBytes, "may have at most 256 MiB"},
        {dir_ / "small", 4, "may have at most 4 bytes"},
        {dir_ / "missing", kMaxSourceBytes, "cannot open"},
    };
    for (const auto& c : cases) {
        try {
            readFile(c.path, c.limit, "show source");
            ADD_FAILURE() << c.path << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.path << ": " << e.what();
        }
    }
    // Five bytes pass at a limit of 5 and fail above at a limit of 4, so the limit itself is
    // allowed.
    EXPECT_EQ(readFile(dir_ / "small", 5, "file").size(), 5u);
}

TEST_F(AtomicFiles, SameFileSeesThroughLinksAndSpellings) {
    std::ofstream(dir_ / "a") << "a";
    std::ofstream(dir_ / "b") << "b";
    fs::create_hard_link(dir_ / "a", dir_ / "hard");
    fs::create_symlink(dir_ / "a", dir_ / "soft");
    EXPECT_TRUE(sameFile(dir_ / "a", dir_ / "." / "a"));
    EXPECT_TRUE(sameFile(dir_ / "a", dir_ / "hard"));
    EXPECT_TRUE(sameFile(dir_ / "a", dir_ / "soft"));
    EXPECT_FALSE(sameFile(dir_ / "a", dir_ / "b"));
    // A missing file equals nothing and raises no error.
    EXPECT_FALSE(sameFile(dir_ / "a", dir_ / "missing"));
}

}  // namespace
