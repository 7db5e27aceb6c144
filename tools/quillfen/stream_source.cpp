#include "stream_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "content/embedded_stream.h"

namespace qf::cli {

StreamSource openStream(const std::string& path) {
    StreamSource source;
    if (path.empty()) {
        source.label = "embedded stream";
        source.bytes = embeddedStream();
        return source;
    }
    source.label = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandError(path + ": cannot open: " + std::strerror(errno));
    source.fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw CommandError(path + ": cannot read: " + std::strerror(errno));
    source.bytes = source.fileBytes;
    return source;
}

}  // namespace qf::cli
