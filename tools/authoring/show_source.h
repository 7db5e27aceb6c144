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
#include <vector>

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

// Compiles source text. sourcePath names the file in messages, and its folder is where PNG
// files are looked up (no path may leave that folder). pngsRead, if given, receives the PNG
// files the source read; nodeNames the item numbers of the main graph's named nodes.
std::vector<uint8_t> compileShow(const std::string& text, const std::filesystem::path& sourcePath,
                                 std::vector<std::filesystem::path>* pngsRead = nullptr,
                                 std::map<std::string, int32_t>* nodeNames = nullptr);
// The same for a file: a regular file of at most kMaxSourceBytes.
std::vector<uint8_t> compileShowFile(const std::filesystem::path& sourcePath,
                                     std::vector<std::filesystem::path>* pngsRead = nullptr,
                                     std::map<std::string, int32_t>* nodeNames = nullptr);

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

// The names decompileStream gives the nodes of a valid stream's main graph, by item number:
// only nodes that something refers to (a link, a cross link, a clip, a binding) get one.
std::map<int32_t, std::string> decompiledNodeNames(std::span<const uint8_t> stream);

}  // namespace qf::authoring
