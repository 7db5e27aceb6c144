/*
 * Builds each output under a temporary name and moves it into place with one rename, and opens
 * inputs through a descriptor that is checked before reading. An AtomicFile is created, filled
 * with write() and finished with commit(); leaving without a commit makes the destructor delete
 * the temporary file. A process-wide list of temporary paths, guarded by one lock, ties these
 * steps to removeTemporaryFilesForExit(), which deletes what is listed and keeps the lock. The
 * reading side shares no state with the writing side.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf::files {

namespace fs = std::filesystem;

namespace {

// The temporary files that exist now. The lock also orders a commit's rename against an exit
// on a signal: either the rename happened, or the temporary file is removed.
struct TemporaryFiles {
    std::mutex lock;
    std::set<std::string> paths;
};

TemporaryFiles& temporaryFiles() {
    static TemporaryFiles* files = new TemporaryFiles;  // never destroyed: exits may race it
    return *files;
}

// Takes the error as a value, because a later call may overwrite errno.
std::string errorText(int error) {
    return std::strerror(error);
}

// The mode a newly created file gets: 0666 less the umask, read once.
mode_t defaultFileMode() {
    // The umask can only be read by setting it, so it is briefly changed and put back. A umask of
    // 022 gives 0644, and 077 gives 0600.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Uses MiB only for exact multiples: 16777216 gives "16 MiB", 16777217 gives "16777217 bytes".
std::string sizeText(uint64_t bytes) {
    const uint64_t mebibyte = uint64_t{1} << 20;
    return bytes >= mebibyte && bytes % mebibyte == 0 ? std::to_string(bytes >> 20) + " MiB"
                                                      : std::to_string(bytes) + " bytes";
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, const std::string& suffix) : target_(std::move(target)) {
    if (const std::string refusal = outputRefusal(target_); !refusal.empty())
        throw std::runtime_error(target_.string() + ": " + refusal);
    // The temporary file must share the target's folder, since rename cannot cross file systems. A
    // bare file name has no parent path and means the current folder.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // For "out/a.mp4" with suffix ".mp4" the template is "out/.a.mp4-XXXXXX.mp4". mkostemps
    // replaces the six X in place and needs the suffix length to find them.
    std::string name = (folder / ("." + target_.filename().string() + "-XXXXXX" + suffix)).string();
    defaultFileMode();  // read the umask before any other thread might
    TemporaryFiles& files = temporaryFiles();
    // Held from creation to listing, so that an exit cannot fall between the two and leave an
    // unlisted file behind.
    const std::lock_guard<std::mutex> hold(files.lock);
    fd_ = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd_ < 0) {
        // Saved before the strings below are built, which may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw std::runtime_error(target_.string() + ": cannot write: the folder " +
                                     folder.string() + " does not exist");
        throw std::runtime_error(target_.string() +
                                 ": cannot create a file there: " + errorText(error));
    }
    temporary_ = name;
    files.paths.insert(name);
}

AtomicFile::~AtomicFile() {
    // commit() sets fd_ to -1 before it closes, so the descriptor is not closed twice.
    if (fd_ >= 0) ::close(fd_);
    // After the rename the temporary name no longer exists and is already off the list. A commit
    // that threw leaves the flag false, so the file is removed below.
    if (committed_) return;
    TemporaryFiles& files = temporaryFiles();
    const std::lock_guard<std::mutex> hold(files.lock);
    ::unlink(temporary_.c_str());
    files.paths.erase(temporary_.string());
}

void AtomicFile::write(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // One call may take fewer bytes than asked: if 4 of 10 are written, the loop goes on with
        // the other 6. An interrupted call is repeated.
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw std::runtime_error(target_.string() + ": cannot write: " + errorText(errno));
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void AtomicFile::commit() {
    // A full disk may only show when the data reaches it.
    if (::fsync(fd_) != 0)
        throw std::runtime_error(target_.string() + ": cannot write: " + errorText(errno));
    // The replaced file's permissions stay (a private file stays private).
    struct stat old {};
    // stat follows a link, so a link to a regular file passes on that file's mode, although the
    // rename replaces the link itself. mkostemps creates files as 0600, hence the explicit mode
    // for new files too.
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? static_cast<mode_t>(old.st_mode & 07777)
                            : defaultFileMode();
    if (::fchmod(fd_, mode) != 0)
        throw std::runtime_error(target_.string() + ": cannot set its mode: " + errorText(errno));
    const int fd = fd_;
    // Cleared first because the descriptor must not be closed again even if close fails: another
    // thread may have been given the same number.
    fd_ = -1;
    if (::close(fd) != 0)
        throw std::runtime_error(target_.string() + ": cannot write: " + errorText(errno));
    TemporaryFiles& files = temporaryFiles();
    const std::lock_guard<std::mutex> hold(files.lock);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw std::runtime_error(target_.string() + ": cannot write: " + errorText(errno));
    files.paths.erase(temporary_.string());
    committed_ = true;
}

void writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

void removeTemporaryFilesForExit() {
    TemporaryFiles& files = temporaryFiles();
    files.lock.lock();  // kept: nothing may be created or committed any more
    // Results are ignored, so one path that cannot be removed does not stop the rest.
    for (const std::string& path : files.paths) ::unlink(path.c_str());
    files.paths.clear();
}

InputFile::InputFile(const fs::path& path, uint64_t maxBytes, const char* what) : path_(path) {
    // O_NONBLOCK so that a FIFO cannot stall the open; a regular file ignores it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error(path.string() + ": cannot open: " + errorText(errno));
    struct stat info {};
    // Checks the open descriptor, not the path, so the file examined is the one later read. A
    // constructor that throws runs no destructor, so each failure below closes the descriptor
    // itself.
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error(path.string() + ": cannot open: " + errorText(error));
    }
    std::string refusal;
    if (S_ISDIR(info.st_mode))
        refusal = "is a folder, not a " + std::string(what);
    else if (!S_ISREG(info.st_mode))
        refusal =
            "is not a regular file (a device or a pipe cannot be a " + std::string(what) + ")";
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
        refusal = "is " + std::to_string(info.st_size) + " bytes; a " + what +
                  " may have at most " + sizeText(maxBytes);
    if (!refusal.empty()) {
        ::close(fd_);
        throw std::runtime_error(path.string() + ": " + refusal);
    }
    size_ = static_cast<uint64_t>(info.st_size);
}

InputFile::~InputFile() {
    ::close(fd_);
}

std::vector<uint8_t> InputFile::read(uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    size_t done = 0;
    // Stops early at the end of the file: asked for 10 bytes with 7 left, it returns 7.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(path_.string() + ": cannot read: " + errorText(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::vector<uint8_t> readFile(const fs::path& path, uint64_t maxBytes, const char* what) {
    InputFile file(path, maxBytes, what);
    // Uses the size taken at opening: bytes appended since are not read, and a file that shrank
    // gives a shorter result.
    return file.read(file.size());
}

std::string outputRefusal(const fs::path& target) {
    struct stat info {};
    // lstat looks at a link itself, so even a link to a folder is accepted. A failed lstat also
    // passes: the path may not exist yet, and a missing folder is reported when the temporary file
    // is created.
    if (::lstat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode)) return "is a folder; give the name of a file to write";
    return "is not a regular file (a device, pipe or socket would be replaced); give the name of "
           "a file to write";
}

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace qf::files
