#include "stream_source.h"

#include <filesystem>

#include "atomic_file.h"
#include "content/embedded_stream.h"
#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "show_source.h"
#include "standard_streams.h"

namespace qf::cli {

namespace {

// The length field (at the start unless a loading-screen graph comes first) says how long the
// stream is: one of another length is refused before it is read.
void checkLengthField(const std::string& label, std::span<const uint8_t> head, uint64_t size) {
    if (head.size() < 4) return;
    int32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | head[static_cast<size_t>(i)];
    if (length != GraphLoader::kPreambleMarker && static_cast<uint64_t>(length) != size)
        throw CommandError(label + ": " +
                           StreamError(0, "the length field says " + std::to_string(length) +
                                              " bytes, but the stream has " + std::to_string(size) +
                                              " bytes from that field on")
                               .what());
}

// Text, as a show source is, rather than a stream, whose length field holds bytes below a tab
// (a stream of less than 144 MiB has one at least).
bool looksLikeText(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < std::min<size_t>(bytes.size(), 4); ++i)
        if (bytes[i] < 0x09 || (bytes[i] > 0x0d && bytes[i] < 0x20)) return false;
    return !bytes.empty();
}

StreamSource fromStandardInput() {
    StreamSource source;
    source.label = kStandardInput;
    source.fileBytes = readStandardInput(files::kMaxStreamBytes, "stream");
    if (looksLikeText(source.fileBytes)) {
        if (source.fileBytes.size() > files::kMaxSourceBytes)
            throw CommandError(source.label + ": a show source may have at most " +
                               std::to_string(files::kMaxSourceBytes >> 20) + " MiB");
        const std::string text(source.fileBytes.begin(), source.fileBytes.end());
        // PNGs it names are found from the current folder.
        source.fileBytes =
            authoring::compileShow(text, source.label, &source.files, &source.sourceMap.emplace());
    } else {
        checkLengthField(source.label, source.fileBytes, source.fileBytes.size());
    }
    source.bytes = source.fileBytes;
    return source;
}

}  // namespace

bool isShowSource(const std::string& path) {
    // The match is case-sensitive: "show.YAML" is read as a stream.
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
    if (isStandardStream(path)) return fromStandardInput();
    source.label = path;
    source.files.push_back(path);
    // A show source is compiled on the fly; its errors carry file, line and column.
    if (isShowSource(path)) {
        std::vector<std::filesystem::path> pngs;
        source.fileBytes = authoring::compileShowFile(path, &pngs, &source.sourceMap.emplace());
        source.files.insert(source.files.end(), pngs.begin(), pngs.end());
        source.bytes = source.fileBytes;
        return source;
    }
    files::InputFile file(path, UINT64_MAX, "stream");
    source.fileBytes = file.read(4);
    checkLengthField(path, source.fileBytes, file.size());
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
