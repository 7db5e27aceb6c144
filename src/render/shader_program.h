#pragma once

// A GLSL program, and the cache of a drawing context that keeps the programs of its operators.
// Sources are one string with its own line breaks, or several strings that GL joins with
// nothing between them (so those hold no directives and no line comments).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gl_api.h"

namespace qf {

class FloatOperator;
class Vector2FloatOperator;
class Vector4FloatOperator;

struct AttributeBinding {
    GLuint index;
    const char* name;
};

class ShaderProgram {
public:
    using Source = std::span<const char* const>;  // empty: no shader of that stage

    ShaderProgram() = default;
    ~ShaderProgram() { destroy(); }
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles each stage present (vertex first), binds the attributes and links. A failed
    // compile or link is written to stderr once, with the info log and the owner's class; the
    // program is used all the same, as a show expects.
    void build(Source vertex, Source fragment, std::initializer_list<AttributeBinding> attributes,
               const char* ownerClass);
    bool built() const { return program_ != 0; }
    // Deletes the program and its shaders; the next build starts afresh.
    void destroy();

    void use() const { gl.UseProgram(program_); }
    GLuint program() const { return program_; }

    // Uniforms by name, looked up at every call (locations are not cached).
    void setUniformInt(const char* name, GLint value) const;
    void setUniformFloat(const char* name, float value) const;
    void setUniformFloat(const char* name, FloatOperator& value) const;
    void setUniformVec2(const char* name, Vector2FloatOperator& value) const;
    void setUniformVec4(const char* name, const float value[4]) const;
    void setUniformVec4Op(const char* name, Vector4FloatOperator& value) const;

    // Failures reported so far in this process; tests and tools read it.
    static int reportedFailures();
    // Where failures to compile or link are reported, with the driver's log; the program marks
    // them as its own. Unset, they go to stderr as they are.
    static void setFailureReporter(std::function<void(const std::string&)> reporter);

private:
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint program_ = 0;
};

// The programs of one drawing context, one for each class and variant (its defines), shared by
// every operator of the class: a show's many effects of one kind compile once, and the
// programs go with the context. Operators set every uniform they read at each use, so sharing
// one program changes nothing they draw.
class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The program of ownerClass (a string that lives for the run) and variant; the first time
    // it is not built yet, and the caller builds it.
    ShaderProgram& slot(const char* ownerClass, int32_t variant = 0);
    // The class that built a program name, or null: benchmarks name their costs with it.
    const char* ownerOf(GLuint program) const;
    int32_t size() const { return static_cast<int32_t>(programs_.size()); }

private:
    std::map<std::pair<std::string_view, int32_t>, ShaderProgram> programs_;
};

// Binds name to texture unit `unit` of GL_TEXTURE_2D, leaving that unit active.
void bindTextureUnit(GLenum unit, GLuint name);
// Unbinds units count-1 .. 0, ending with unit 0 active.
void unbindTextureUnits(int count);

}  // namespace qf
