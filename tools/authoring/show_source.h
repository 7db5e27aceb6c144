#pragma once

// Show sources: the readable YAML form of a content stream. compileShow turns a source into
// stream bytes; decompileStream turns any valid stream back into a source that compiles to the
// same bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "source_position.h"

namespace qf::authoring {

// A fault in a show source, at file:line:column (1-based).
class SourceError : public std::runtime_error {
public:
    SourceError(std::string file, int line, int column, const std::string& message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_, column_;
    std::string message_;
};

// Where a source wrote its stream: for messages about the stream's bytes at the source's lines.
struct SourceMap {
    std::string file;
    // Stream offsets in increasing order, each with the source position that wrote the bytes
    // from there on: a node (at its type id), a field, a curve and its keys, a cross link, a
    // clip, a binding.
    std::vector<std::pair<size_t, SourcePosition>> marks;
    // The main graph's node names by item number (entry 0 unused); empty for an unnamed node.
    std::vector<std::string> names;
    // The same for the loading-screen graph.
    std::vector<std::string> loadingNames;

    // The position that wrote the byte at offset.
    SourcePosition at(size_t offset) const;
};

// Compiles source text. sourcePath names the file in messages, and its folder is where PNG
// files are looked up (no path may leave that folder). pngsRead, if given, receives the PNG
// files the source read; sourceMap, where the source wrote each part of the stream.
std::vector<uint8_t> compileShow(const std::string& text, const std::filesystem::path& sourcePath,
                                 std::vector<std::filesystem::path>* pngsRead = nullptr,
                                 SourceMap* sourceMap = nullptr);
// The same for a file: a regular file of at most kMaxSourceBytes.
std::vector<uint8_t> compileShowFile(const std::filesystem::path& sourcePath,
                                     std::vector<std::filesystem::path>* pngsRead = nullptr,
                                     SourceMap* sourceMap = nullptr);

struct DecompiledShow {
    std::string source;  // YAML text
    struct SideFile {
        std::string name;  // relative to the source's folder
        std::vector<uint8_t> bytes;
    };
    std::vector<SideFile> pngs;  // raw bitmaps, one PNG each
};

// Decompiles a stream (which is loaded first: an invalid stream throws its StreamError).
// pngStem prefixes the names of the PNG files of raw bitmaps.
DecompiledShow decompileStream(std::span<const uint8_t> stream, const std::string& pngStem);

// The names decompileStream gives the nodes of a stream's main graph, by item number: only nodes
// that something refers to (a link, a cross link, a clip, a binding) get one. A stream the loader
// refuses throws its StreamError.
std::map<int32_t, std::string> decompiledNodeNames(std::span<const uint8_t> stream);

}  // namespace qf::authoring
