/*
 * Replaces and reads whole files. Writing fills a temporary file whose name carries the process
 * id, then renames it over the target once all bytes are out. Failures of either function are
 * thrown as errors that begin with the path.
 */
#include "atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf::authoring {

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // The temporary file shares the target's folder, and so its file system, which a rename needs
    // to replace the target in one step.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error(path.string() + ": cannot write: " + std::strerror(errno));
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out late errors, such as a full disk, before the rename.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw std::runtime_error(path.string() + ": cannot write: " + std::strerror(errno));
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, because the removal may change errno.
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error(path.string() + ": cannot write: " + std::strerror(error));
    }
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open: " + std::strerror(errno));
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        throw std::runtime_error(path.string() + ": cannot read: " + std::strerror(errno));
    return bytes;
}

}  // namespace qf::authoring
