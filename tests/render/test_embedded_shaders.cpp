// The GLSL embedded at build time: every .glsl file beside the operators compiles, with
// glslangValidator as GLSL 1.20 and on the test context exactly as GL receives it; and the
// generator splits array sources where their files say and refuses what the join would break.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/embedded_shader.h"
#include "render/render_shaders.h"
#include "scene/scene_shaders.h"
#include "support/gl_test.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Compares shader sources found in the build's source directories with the lists compiled into the
// program, then checks the script that makes such lists. The first test starts from the disk,
// looks each file up by name and hands its joined pieces to an external validator; the second
// starts from the lists and hands the pieces to GL as they are. The generator tests write fixtures
// to a temporary directory, run the script through CMake and read back the header or the error
// text. Both the validator and the generator go through one helper that captures exit status and
// output, and the fixture directory must outlive the command that reads it.
std::vector<fs::path> glslFilesOnDisk() {
    std::vector<fs::path> files;
    std::stringstream dirs(QF_SHADER_DIRS);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".glsl") files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the order of checks and failure
    // messages the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<EmbeddedShader> allEmbedded() {
    std::vector<EmbeddedShader> all(shaders::render_files.begin(), shaders::render_files.end());
    all.insert(all.end(), shaders::scene_files.begin(), shaders::scene_files.end());
    return all;
}

// Returns a pointer into the embedded list itself, not to a copy, or null when neither list has
// the name.
const EmbeddedShader* findEmbedded(const std::string& fileName) {
    for (const auto* list : {&shaders::render_files, &shaders::scene_files})
        for (const EmbeddedShader& shader : *list)
            if (fileName == shader.fileName) return &shader;
    return nullptr;
}

// Any name without this ending is treated as a fragment shader by both compile tests.
bool isVertexShader(const std::string& fileName) {
    return fileName.ends_with(".vert.glsl");
}

// Adds nothing between the pieces, as GL does when it joins a source array. A directive piece must
// therefore bring its own line break: "#version 120" directly followed by "uniform" would be one
// line.
std::string joined(std::span<const char* const> pieces) {
    std::string text;
    for (const char* piece : pieces) text += piece;
    return text;
}

// mkdtemp overwrites the six X characters in place, hence the mutable string. The caller removes
// the directory.
fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "qf-glsl-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary directory";
    return pattern;
}

// Binary mode keeps a fixture's "\r\n" as written. The temporary stream closes at the end of the
// statement, so the text is on file before a command reads it.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CommandResult {
    // Stays -1 if the command could not be started, so it can't be mistaken for success.
    int status = -1;
    std::string output;  // stdout and stderr
};

CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads up to end of file before pclose; a command with more output than the pipe holds would
    // otherwise block while being waited for.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code. A command ended by a signal has no exit code
    // and reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The quotes keep the shell from splitting at spaces and from taking the '|' between the
// generator's file names as a pipe.
std::string shellQuoted(const fs::path& path) {
    std::string text = "'";
    text.append(path.string()).push_back('\'');
    return text;
}

TEST(EmbeddedShaders, EveryGlslFileIsEmbeddedAndCompilesAsGlsl120) {
    const std::vector<fs::path> files = glslFilesOnDisk();
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    const fs::path dir = makeTempDir();
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const EmbeddedShader* shader = findEmbedded(name);
        ASSERT_NE(shader, nullptr) << "not embedded: configure the build again";
        std::string source = joined(shader->pieces);
        // The sources carry no version line unless they need GLSL 1.20 features.
        std::string header = "#version 120\n";
        if (source.starts_with("#version")) {
            // The version line must stay ahead of the extension line added below, so it is cut off
            // first: "#version 120\nvoid main(){}" gives the header "#version 120\n" and leaves
            // "void main(){}".
            const size_t lineEnd = source.find('\n') + 1;
            header = source.substr(0, lineEnd);
            source.erase(0, lineEnd);
        }
        // glslang wants this extension before it accepts texture2DLod in a vertex shader, where
        // GLSL 1.20 has it built in.
        if (isVertexShader(name)) header += "#extension GL_ARB_shader_texture_lod : enable\n";
        source = header + source;
        // glslangValidator takes the stage from the suffix.
        const fs::path checked =
            dir / (file.stem().stem().string() + (isVertexShader(name) ? ".vert" : ".frag"));
        writeText(checked, source);
        const CommandResult result =
            run(std::string(QF_GLSLANG_VALIDATOR) + " " + shellQuoted(checked));
        EXPECT_EQ(result.status, 0) << QF_GLSLANG_VALIDATOR << " says:\n" << result.output;
    }
    fs::remove_all(dir);
}

using EmbeddedShadersOnGl = testing::GlTest;

TEST_F(EmbeddedShadersOnGl, EveryShaderCompilesOnTheDriver) {
    // Drivers compile a source without a version line as GLSL 1.10, which lacks what 1.20 added
    // (array constructors among them).
    for (const EmbeddedShader& shader : allEmbedded()) {
        SCOPED_TRACE(shader.fileName);
        const GLuint name = gl.CreateShader(isVertexShader(shader.fileName) ? GL_VERTEX_SHADER
                                                                            : GL_FRAGMENT_SHADER);
        // Null lengths mean that each piece ends at its terminating zero.
        gl.ShaderSource(name, static_cast<GLsizei>(shader.pieces.size()), shader.pieces.data(),
                        nullptr);
        gl.CompileShader(name);
        GLint ok = GL_FALSE;
        gl.GetShaderiv(name, GL_COMPILE_STATUS, &ok);
        // The buffer starts as zeros, so c_str() below ends where the driver's text ends, and is
        // empty if there is none.
        std::string log(4096, '\0');
        gl.GetShaderInfoLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
        EXPECT_EQ(ok, GL_TRUE) << log.c_str()
                               << "\n(a source that needs GLSL 1.20 starts with #version 120)";
        gl.DeleteShader(name);
    }
}

// Runs the generator on fixture files; returns its exit status and output, and the header.
struct Generated {
    CommandResult result;
    std::string header;
};

// Writes the fixtures, runs the script on them in the given order and reads the header before the
// directory is deleted. If the script wrote no header, that string is empty.
Generated generate(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir = makeTempDir();
    std::string list;
    for (const auto& [name, text] : files) {
        writeText(dir / name, text);
        if (!list.empty()) list.push_back('|');
        list.append((dir / name).string());
    }
    Generated out;
    // CMake needs the -D definitions ahead of -P for the script to see them.
    out.result = run(std::string(QF_CMAKE_COMMAND) + " -DOUTPUT=" + shellQuoted(dir / "out.h") +
                     " -DLIST=fixtures -DFILES=" + shellQuoted(list) + " -P " +
                     shellQuoted(QF_EMBED_GLSL_SCRIPT));
    out.header = readText(dir / "out.h");
    fs::remove_all(dir);
    return out;
}

// The raw string literals of a generated header, in order.
std::vector<std::string> literals(const std::string& header) {
    // The custom delimiter lets shader text contain )" without ending the literal.
    const std::string open = "R\"qfglsl(", close = ")qfglsl\"";
    std::vector<std::string> found;
    for (size_t at = header.find(open); at != std::string::npos; at = header.find(open, at)) {
        at += open.size();
        const size_t end = header.find(close, at);
        if (end == std::string::npos) break;
        found.push_back(header.substr(at, end - at));
        // The search resumes at the closing delimiter, so text inside a literal is never taken for
        // an opening one.
        at = end;
    }
    return found;
}

TEST(GlslEmbedding, SplitsArraySourcesAtSeparatorLines) {
    const Generated out = generate({
        {"array.frag.glsl",
         "#version 120\n//--\nuniform float a;\n//--\nfloat b; /* [x] ${y} \\ */\nfloat c;\n"
         "//--\n//--\nvoid main(){}\n//--\n"},
        {"whole.vert.glsl", "// one string\r\nvoid main(){}"},
    });
    // Six literals are expected, five from the array file and one from the whole file. Brackets,
    // ${y} and the backslash must come through CMake unchanged, "\r\n" becomes "\n", and the whole
    // file gains a final line break.
    ASSERT_EQ(out.result.status, 0) << out.result.output;
    EXPECT_EQ(literals(out.header), (std::vector<std::string>{
                                        "#version 120\n",  // a directive keeps its line break
                                        "uniform float a;",
                                        "float b; /* [x] ${y} \\ */\nfloat c;",
                                        "",  // between two separators
                                        "void main(){}",
                                        // the empty piece after the last separator is dropped
                                        "// one string\nvoid main(){}\n",
                                    }))
        << out.header;
    // The file name without .glsl, its dot turned into an underscore, names the variable; the
    // table entry below pairs the full name with it.
    EXPECT_NE(out.header.find("std::span<const char* const> array_frag{"), std::string::npos);
    EXPECT_NE(out.header.find("{\"whole.vert.glsl\", whole_vert}"), std::string::npos);
}

TEST(GlslEmbedding, RefusesWhatTheJoinWouldBreak) {
    struct Case {
        const char* fileName;
        const char* text;
        const char* reason;
    };
    // Pieces lose their last line break, so in the first case the join would read "// swallows
    // cfloat c;" and c would vanish into the comment. The next two mix a directive or a '#' with
    // other code, and the last name lacks a stage.
    const Case cases[] = {
        {"comment.frag.glsl", "float a;\n//--\nfloat b; // swallows c\n//--\nfloat c;\n",
         "// comment"},
        {"define.frag.glsl", "float a;\n//--\n#define X 1\nfloat b;\n", "one line of its own"},
        {"hash.frag.glsl", "float a; #x\n//--\nfloat b;\n", "not a directive piece"},
        {"shader.glsl", "void main(){}\n", "is not named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const Generated out = generate({{c.fileName, c.text}});
        EXPECT_NE(out.result.status, 0);
        // CMake wraps its messages: compare with the white space folded.
        std::string message;
        // Runs of spaces and line breaks become one space and leading ones are dropped: "one
        // line\n  of its own" matches "one line of its own".
        for (char ch : out.result.output) {
            const bool space = ch == ' ' || ch == '\n';
            if (!space || (!message.empty() && message.back() != ' ')) message += space ? ' ' : ch;
        }
        EXPECT_NE(message.find(c.fileName), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace qf
