#include "stream_source.h"

#include <filesystem>

#include "atomic_file.h"
#include "content/embedded_stream.h"
#include "core/graph_loader.h"
#include "core/stream_reader.h"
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
    source.files.push_back(path);
    // A show source is compiled on the fly; its errors carry file, line and column.
    if (isShowSource(path)) {
        std::vector<std::filesystem::path> pngs;
        source.fileBytes = authoring::compileShowFile(path, &pngs);
        source.files.insert(source.files.end(), pngs.begin(), pngs.end());
        source.bytes = source.fileBytes;
        return source;
    }
    files::InputFile file(path, UINT64_MAX, "stream");
    // The length field (at the start unless a loading-screen graph comes first) says how
    // long the stream is: a file of another length is refused before it is read.
    source.fileBytes = file.read(4);
    if (source.fileBytes.size() == 4) {
        int32_t head = 0;
        for (int i = 3; i >= 0; --i) head = head << 8 | source.fileBytes[static_cast<size_t>(i)];
        if (head != GraphLoader::kPreambleMarker && static_cast<uint64_t>(head) != file.size())
            throw CommandError(path + ": " +
                               StreamError(0, "the length field says " + std::to_string(head) +
                                                  " bytes, but the stream has " +
                                                  std::to_string(file.size()) +
                                                  " bytes from that field on")
                                   .what());
    }
    if (file.size() > files::kMaxStreamBytes)
        throw CommandError(path + ": is " + std::to_string(file.size()) +
                           " bytes; a stream may have at most " +
                           std::to_string(files::kMaxStreamBytes >> 20) + " MiB");
    const std::vector<uint8_t> rest = file.read(file.size() - source.fileBytes.size());
    source.fileBytes.insert(source.fileBytes.end(), rest.begin(), rest.end());
    source.bytes = source.fileBytes;
    return source;
}

}  // namespace qf::cli
