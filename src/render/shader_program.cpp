/*
 * Compiles and links GLSL programs, sets their uniforms and keeps one program for each class and
 * variant. build() sends each stage through compile(), and a failed compile or link goes to
 * reportFailure(), which counts it for the whole process before passing it to the reporter or
 * stderr. The setters look a name up in this object's program, but GL writes the value to the
 * program in use, so use() has to come before them.
 */
#include "render/shader_program.h"

#include <cstdio>
#include <utility>

#include "core/float_operator.h"
#include "core/vector_parameters.h"

namespace qf {

namespace {

int gReportedFailures = 0;

// Constructed on the first call, so a reporter can be set even while other files' statics are
// still being initialised.
std::function<void(const std::string&)>& failureReporter() {
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

void reportFailure(const std::string& message) {
    ++gReportedFailures;
    if (failureReporter())
        failureReporter()(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

std::string shaderLog(GLuint shader) {
    if (!gl.GetShaderiv || !gl.GetShaderInfoLog) return {};
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length: a log of "bad\n" gives 5, and the loop below
    // strips the null and the line break, leaving "bad".
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string programLog(GLuint program) {
    if (!gl.GetProgramiv || !gl.GetProgramInfoLog) return {};
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) gl.GetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns the shader name even when compiling failed; build() attaches it all the same, so the
// link then usually reports a second failure.
GLuint compile(GLenum type, ShaderProgram::Source source, const char* ownerClass) {
    const GLuint shader = gl.CreateShader(type);
    // With null for the lengths, GL reads each string up to its terminating null.
    gl.ShaderSource(shader, static_cast<GLsizei>(source.size()), source.data(), nullptr);
    gl.CompileShader(shader);
    if (gl.GetShaderiv) {
        GLint ok = GL_TRUE;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            reportFailure(std::string(ownerClass) + ": the " +
                          (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          " shader does not compile:\n" + shaderLog(shader));
        }
    }
    return shader;
}

}  // namespace

int ShaderProgram::reportedFailures() {
    return gReportedFailures;
}

void ShaderProgram::setFailureReporter(std::function<void(const std::string&)> reporter) {
    failureReporter() = std::move(reporter);
}

ShaderProgram& ProgramCache::slot(const char* ownerClass, int32_t variant) {
    // The program is constructed inside the map, as it can be neither copied nor moved. Map nodes
    // stay put, so a returned reference survives later insertions. The key only views ownerClass,
    // whose characters must outlive the cache.
    return programs_.try_emplace({ownerClass, variant}).first->second;
}

const char* ProgramCache::ownerOf(GLuint program) const {
    // Slots not built yet have program name 0, so 0 must match none of them.
    for (const auto& [key, built] : programs_)
        if (built.program() == program && program != 0) return key.first.data();
    return nullptr;
}

// Call it only on a program that is not built, or after destroy(): the stored names are
// overwritten without being deleted.
void ShaderProgram::build(Source vertex, Source fragment,
                          std::initializer_list<AttributeBinding> attributes,
                          const char* ownerClass) {
    if (!vertex.empty()) vertexShader_ = compile(GL_VERTEX_SHADER, vertex, ownerClass);
    if (!fragment.empty()) fragmentShader_ = compile(GL_FRAGMENT_SHADER, fragment, ownerClass);
    program_ = gl.CreateProgram();
    if (vertexShader_) gl.AttachShader(program_, vertexShader_);
    if (fragmentShader_) gl.AttachShader(program_, fragmentShader_);
    // Attribute bindings take effect at the next link, so they have to precede it.
    for (const AttributeBinding& binding : attributes)
        gl.BindAttribLocation(program_, binding.index, binding.name);
    gl.LinkProgram(program_);
    if (gl.GetProgramiv) {
        GLint ok = GL_TRUE;
        gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            reportFailure(std::string(ownerClass) + ": the shader program does not link:\n" +
                          programLog(program_));
        }
    }
}

// Zeroing the names makes a repeated call harmless, and an unbuilt program makes no GL call here.
void ShaderProgram::destroy() {
    if (program_) gl.DeleteProgram(program_);
    if (vertexShader_ && gl.DeleteShader) gl.DeleteShader(vertexShader_);
    if (fragmentShader_ && gl.DeleteShader) gl.DeleteShader(fragmentShader_);
    program_ = vertexShader_ = fragmentShader_ = 0;
}

// A name the linked program does not use gives location -1, which GL ignores silently.
void ShaderProgram::setUniformInt(const char* name, GLint value) const {
    gl.Uniform1i(gl.GetUniformLocation(program_, name), value);
}

void ShaderProgram::setUniformFloat(const char* name, float value) const {
    gl.Uniform1f(gl.GetUniformLocation(program_, name), value);
}

void ShaderProgram::setUniformFloat(const char* name, FloatOperator& value) const {
    setUniformFloat(name, value.getValue());
}

void ShaderProgram::setUniformVec2(const char* name, Vector2FloatOperator& value) const {
    const Vec2 v = value.getComponents();
    gl.Uniform2f(gl.GetUniformLocation(program_, name), v.x, v.y);
}

void ShaderProgram::setUniformVec4(const char* name, const float value[4]) const {
    gl.Uniform4fv(gl.GetUniformLocation(program_, name), 1, value);
}

void ShaderProgram::setUniformVec4Op(const char* name, Vector4FloatOperator& value) const {
    const Vec4 v = value.getComponents();
    const float components[4] = {v.x, v.y, v.z, v.w};
    setUniformVec4(name, components);
}

// unit is a plain index such as 0 or 1, not a GL_TEXTURE0 constant.
void bindTextureUnit(GLenum unit, GLuint name) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, name);
}

void unbindTextureUnits(int count) {
    for (int unit = count - 1; unit >= 0; --unit) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    // Matters when count is 0 and the loop does not run; otherwise unit 0 is active already.
    gl.ActiveTexture(GL_TEXTURE0);
}

}  // namespace qf
