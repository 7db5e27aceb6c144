/*
 * Moves bytes through standard input and output, and hands outputs with a real path to the file
 * writers. For standard output writePngOutput encodes the picture and goes through writeOutput, so
 * one loop deals with interrupted and partial writes. If that loop fails part way, the bytes
 * already written stay written.
 */
#include "standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "atomic_file.h"

namespace qf::cli {

std::vector<uint8_t> readStandardInput(uint64_t maxBytes, const char* what) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw std::runtime_error(std::string(kStandardInput) + ": " + std::strerror(errno));
        // A short read is normal on a pipe; zero alone means the end.
        if (n == 0) return bytes;
        // Tested before the append, so bytes never grows past maxBytes.
        if (bytes.size() + static_cast<uint64_t>(n) > maxBytes)
            throw std::runtime_error(std::string(kStandardInput) + ": more than " +
                                     std::to_string(maxBytes >> 20) + " MiB; a " + what +
                                     " may have at most that");
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

void writeOutput(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    if (!isStandardStream(path)) {
        files::writeFileAtomically(path, bytes);
        return;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero sets no errno, so it is reported as EIO instead of being
        // retried for ever.
        if (n <= 0)
            throw std::runtime_error(std::string(kStandardOutput) + ": " +
                                     std::strerror(n < 0 ? errno : EIO));
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
}

void writePngOutput(const std::filesystem::path& path, const files::RgbaImage& image) {
    if (!isStandardStream(path)) {
        files::writePngFile(path, image);
        return;
    }
    if (image.pixels.empty()) throw std::runtime_error("the picture is empty; no PNG written");
    writeOutput(path, files::encodePng(image));
}

}  // namespace qf::cli
