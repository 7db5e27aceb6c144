#include "stream_source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/embedded_stream.h"
#include "show_source.h"

namespace qf::cli {

bool isShowSource(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext == ".yaml" || ext == ".yml";
}

StreamSource openStream(const std::string& path) {
    StreamSource source;
    if (path.empty()) {
        source.label = "embedded stream";
        source.bytes = embeddedStream();
        return source;
    }
    source.label = path;
    // A show source is compiled on the fly; its errors carry file, line and column.
    if (isShowSource(path)) {
        source.fileBytes = authoring::compileShowFile(path);
        source.bytes = source.fileBytes;
        return source;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandError(path + ": cannot open: " + std::strerror(errno));
    source.fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw CommandError(path + ": cannot read: " + std::strerror(errno));
    source.bytes = source.fileBytes;
    return source;
}

}  // namespace qf::cli
