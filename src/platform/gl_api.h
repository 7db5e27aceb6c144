#pragma once

// The table of OpenGL entry points through which all drawing calls GL. It is filled once, by
// name, from whatever context the program made (an SDL window or a headless EGL pbuffer), so
// nothing links libGL and a missing entry point is found before the graph is built.
//
// Calls read like GL with the prefix moved into the table: gl.BindTexture(GL_TEXTURE_2D, name).

#define GL_GLEXT_PROTOTYPES 1  // declarations only: their types give the table's pointer types
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

namespace qf {

// Every entry point, with whether drawing calls it unconditionally (Required) or only behind a
// capability test, or never (Optional).
// clang-format off
#define QF_GL_ENTRY_POINTS(X) \
    /* fixed function, state and queries */ \
    X(Accum, Optional) X(AlphaFunc, Required) X(Begin, Required) X(BlendFunc, Required) \
    X(Clear, Required) X(ClearColor, Required) X(ClearDepth, Required) \
    X(Color3f, Required) X(Color4f, Required) X(Color4fv, Required) X(Color4ub, Required) \
    X(ColorMask, Required) X(ColorMaterial, Required) X(CullFace, Required) \
    X(DepthFunc, Required) X(DepthMask, Required) X(Disable, Required) X(Enable, Required) \
    X(End, Required) X(Finish, Required) X(Flush, Required) X(Fogf, Required) \
    X(Fogfv, Required) X(Fogi, Required) X(FrontFace, Required) X(Frustum, Required) \
    X(GetBooleanv, Required) X(GetError, Required) X(GetFloatv, Required) \
    X(GetIntegerv, Required) X(GetString, Required) X(Hint, Required) \
    X(IsEnabled, Required) X(LightModelfv, Required) X(LightModeli, Required) \
    X(Lightf, Required) X(Lightfv, Required) X(LineWidth, Required) \
    X(LoadIdentity, Required) X(LoadMatrixf, Required) X(Materialf, Required) \
    X(Materialfv, Required) X(MatrixMode, Required) X(MultMatrixf, Required) \
    X(Normal3f, Required) X(Ortho, Required) X(PixelStorei, Required) \
    X(PointSize, Required) X(PolygonMode, Required) X(PolygonOffset, Required) \
    X(PopAttrib, Required) X(PopClientAttrib, Required) X(PopMatrix, Required) \
    X(PushAttrib, Required) X(PushClientAttrib, Required) X(PushMatrix, Required) \
    X(ReadPixels, Required) X(Rotatef, Required) X(Scalef, Required) X(Scissor, Required) \
    X(ShadeModel, Required) X(TexCoord2f, Required) X(TexEnvf, Required) \
    X(TexEnvfv, Required) X(TexEnvi, Required) X(TexGenfv, Required) X(TexGeni, Required) \
    X(Translatef, Required) X(Vertex2f, Required) X(Vertex3f, Required) \
    X(Viewport, Required) \
    /* textures and client arrays */ \
    X(BindTexture, Required) X(CopyTexSubImage2D, Required) X(DeleteTextures, Required) \
    X(GenTextures, Required) X(GetTexImage, Required) X(GetTexLevelParameteriv, Required) X(IsTexture, Required) \
    X(TexImage2D, Required) X(TexParameterf, Required) X(TexParameterfv, Required) \
    X(TexParameteri, Required) X(TexSubImage2D, Required) \
    X(ColorPointer, Required) X(DisableClientState, Required) X(DrawArrays, Required) \
    X(DrawElements, Required) X(EnableClientState, Required) X(NormalPointer, Required) \
    X(TexCoordPointer, Required) X(VertexPointer, Required) X(MultiTexCoord2f, Required) \
    /* the extension entry points, in the order they are fetched */ \
    X(ActiveTexture, Required) X(ClientActiveTexture, Required) \
    X(BlendFuncSeparate, Required) X(IsRenderbufferEXT, Optional) \
    X(BindRenderbufferEXT, Required) X(DeleteRenderbuffersEXT, Required) \
    X(GenRenderbuffersEXT, Required) X(RenderbufferStorageEXT, Optional) \
    X(RenderbufferStorageMultisampleEXT, Optional) \
    X(GetRenderbufferParameterivEXT, Optional) X(IsFramebufferEXT, Required) \
    X(BindFramebufferEXT, Required) X(DeleteFramebuffersEXT, Required) \
    X(GenFramebuffersEXT, Required) X(CheckFramebufferStatusEXT, Optional) \
    X(FramebufferTexture1DEXT, Optional) X(FramebufferTexture2DEXT, Required) \
    X(FramebufferTexture3DEXT, Optional) X(FramebufferRenderbufferEXT, Required) \
    X(GetFramebufferAttachmentParameterivEXT, Optional) X(GenerateMipmapEXT, Required) \
    X(BlitFramebufferEXT, Optional) X(GenBuffersARB, Optional) X(BindBufferARB, Optional) \
    X(BufferDataARB, Optional) X(MapBufferARB, Optional) X(UnmapBufferARB, Optional) \
    X(DeleteBuffersARB, Required) X(GetBufferParameterivARB, Optional) \
    X(GenBuffers, Optional) X(DeleteBuffers, Optional) X(BindBuffer, Optional) \
    X(BufferData, Optional) X(MapBuffer, Optional) X(UnmapBuffer, Optional) \
    X(CreateShader, Required) X(DeleteShader, Optional) X(ShaderSource, Required) \
    X(CompileShader, Required) X(AttachShader, Required) X(DetachShader, Optional) \
    X(CreateProgram, Required) X(DeleteProgram, Required) X(LinkProgram, Required) \
    X(UseProgram, Required) X(GetAttribLocation, Required) \
    X(BindAttribLocation, Required) X(VertexAttrib1f, Required) \
    X(VertexAttrib2f, Required) X(GetUniformLocation, Required) X(Uniform1i, Required) \
    X(Uniform1iv, Required) X(Uniform2i, Required) X(Uniform4i, Optional) \
    X(Uniform1f, Required) X(Uniform1fv, Optional) X(Uniform2f, Required) \
    X(Uniform3f, Required) X(Uniform4f, Optional) X(Uniform4fv, Required) \
    X(UniformMatrix4fv, Required) X(VertexAttribPointer, Required) \
    X(EnableVertexAttribArray, Required) X(DisableVertexAttribArray, Required) \
    /* fences, to bound the frames queued in the driver */ \
    X(FenceSync, Optional) X(ClientWaitSync, Optional) X(DeleteSync, Optional) \
    /* compile and link reports */ \
    X(GetShaderiv, Optional) X(GetShaderInfoLog, Optional) X(GetProgramiv, Optional) \
    X(GetProgramInfoLog, Optional) \
    /* the driver's report of each error as it is raised */ \
    X(DebugMessageCallback, Optional) X(DebugMessageControl, Optional) \
    QF_GL_SCENE_ENTRY_POINTS(X) QF_GL_RENDER_ENTRY_POINTS(X)

// Further entry points the scene family calls.
#define QF_GL_SCENE_ENTRY_POINTS(X) \
    X(GetLightfv, Required) X(GetMaterialfv, Optional) X(GetTexParameteriv, Optional) \
    X(GetUniformfv, Optional) X(GetUniformiv, Optional) \
    X(Vertex3fv, Required)
// Further entry points the post effects and compositing call.
#define QF_GL_RENDER_ENTRY_POINTS(X)
// clang-format on

struct GlApi {
#define QF_GL_MEMBER(name, need) decltype(&::gl##name) name = nullptr;
    QF_GL_ENTRY_POINTS(QF_GL_MEMBER)
#undef QF_GL_MEMBER
};

// The process-wide table. Empty until loadGlEntryPoints; filled once per context.
extern GlApi gl;

using GlProcLookup = void* (*)(const char* name);

// Fills the table by name and returns the names (with their "gl" prefix) of the required entry
// points the context does not offer; the caller stops before the graph is built if any are
// missing. Optional ones are left null. What a context offers is read from its version and
// extension strings (an extension's entry points only when it is listed): drivers return an
// address for any name whatsoever. A version below what drawing needs is the one thing named.
std::vector<std::string> loadGlEntryPoints(GlProcLookup lookup);

// Whether a GL_VERSION string ("4.5 (Compatibility Profile) Mesa ...") is major.minor or later.
bool glVersionAtLeast(const char* version, int major, int minor);

}  // namespace qf
