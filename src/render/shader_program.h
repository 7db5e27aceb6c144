#pragma once

// A GLSL program an operator builds for itself on first use and keeps for the run. Sources are
// one string with its own line breaks, or several strings that GL joins with nothing between
// them (so those hold no directives and no line comments).

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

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
    // The class that built a program name, or null: benchmarks name their costs with it.
    static const char* ownerOf(GLuint program);

private:
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint program_ = 0;
};

// Binds name to texture unit `unit` of GL_TEXTURE_2D, leaving that unit active.
void bindTextureUnit(GLenum unit, GLuint name);
// Unbinds units count-1 .. 0, ending with unit 0 active.
void unbindTextureUnits(int count);

}  // namespace qf
