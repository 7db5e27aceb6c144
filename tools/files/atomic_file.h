#pragma once

// Files that a run writes and reads with care: outputs appear whole or not at all and keep the
// mode of the file they replace; temporary files get private, unguessable names (exclusive
// creation) and are removed on every way out, interrupts included; inputs must be regular files
// of a bounded size.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qf::files {

// An output file under construction: a temporary file beside the target, made with exclusive
// creation under a random name, renamed over the target by commit(). Until then it is listed for
// removeTemporaryFilesForExit(), and the destructor removes it.
class AtomicFile {
public:
    // suffix ends the temporary name (".mp4" for tools that pick a format by extension).
    // Throws std::runtime_error naming the target when the folder cannot take the file.
    explicit AtomicFile(std::filesystem::path target, const std::string& suffix = "");
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    const std::filesystem::path& target() const { return target_; }

    // Writes all bytes at the current position. Throws std::runtime_error.
    void write(std::span<const uint8_t> bytes);
    // Flushes to the disk, gives the file the mode of the file it replaces (or what the umask
    // gives a new file) and renames it over the target. Throws std::runtime_error; the target is
    // then untouched.
    void commit();

private:
    std::filesystem::path target_, temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes a file whole or not at all through an AtomicFile. Throws std::runtime_error naming the
// path on failure; the old file is then untouched.
void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Removes every temporary file still listed and keeps any new one from being made or committed:
// for a process that is about to end on a signal. Safe to call from any thread; never returns
// the lock it takes, so the caller must end the process.
void removeTemporaryFilesForExit();

// Inputs: show sources, PNGs and streams. A device, pipe or directory is refused (a pipe or
// /dev/zero never ends), and so is a file larger than the caller's limit, before it is read.
inline constexpr uint64_t kMaxSourceBytes = uint64_t{16} << 20;   // a show source (YAML)
inline constexpr uint64_t kMaxPngBytes = uint64_t{128} << 20;     // a PNG of a raw bitmap
inline constexpr uint64_t kMaxStreamBytes = uint64_t{256} << 20;  // a content stream

// An open input: its descriptor and size (a regular file). Throws std::runtime_error.
class InputFile {
public:
    InputFile(const std::filesystem::path& path, uint64_t maxBytes, const char* what);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    uint64_t size() const { return size_; }
    // Reads up to count bytes from the current position (fewer only at the end of the file).
    std::vector<uint8_t> read(uint64_t count);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// A whole input file, through InputFile.
std::vector<uint8_t> readFile(const std::filesystem::path& path, uint64_t maxBytes = kMaxPngBytes,
                              const char* what = "file");

// Why a path cannot take an output written through AtomicFile, or empty when it can: a folder,
// device, pipe or socket there would be replaced by a plain file (a link is replaced, never
// followed).
std::string outputRefusal(const std::filesystem::path& target);

// Whether two paths name one file (device and inode): links and relative paths count. A path
// that does not exist is no file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace qf::files
