#include "platform/gl_api.h"

#include <cstdio>
#include <string_view>

#include "platform/gl_extensions.h"

namespace qf {

GlApi gl;

namespace {

// The lowest GL version whose core drawing needs: GLSL 1.20 programs beside fixed function.
constexpr int kCoreMajor = 2, kCoreMinor = 1;

// What offers an entry point: the extension its suffix belongs to, or (none) the core version.
// Drivers hand out an address for any name at all, so the strings decide, not the address.
const char* extensionOf(std::string_view name) {
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    if (endsWith("ARB")) return "GL_ARB_vertex_buffer_object";
    if (endsWith("Sync")) return "GL_ARB_sync";                   // core only from 3.2
    if (name.starts_with("DebugMessage")) return "GL_KHR_debug";  // core only from 4.3
    if (!endsWith("EXT")) return nullptr;
    if (name == "BlitFramebufferEXT") return "GL_EXT_framebuffer_blit";
    if (name == "RenderbufferStorageMultisampleEXT") return "GL_EXT_framebuffer_multisample";
    return "GL_EXT_framebuffer_object";
}

}  // namespace

bool glVersionAtLeast(const char* version, int major, int minor) {
    int haveMajor = 0, haveMinor = 0;
    if (!version || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2) return false;
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

std::vector<std::string> loadGlEntryPoints(GlProcLookup lookup) {
    gl = GlApi{};
    gl.GetString = reinterpret_cast<decltype(gl.GetString)>(lookup("glGetString"));
    if (!gl.GetString) return {"glGetString"};
    const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    if (!glVersionAtLeast(version, kCoreMajor, kCoreMinor)) {
        gl = GlApi{};
        return {"OpenGL " + std::to_string(kCoreMajor) + "." + std::to_string(kCoreMinor) +
                " (the driver offers " + (version ? version : "no version") + ")"};
    }

    std::vector<std::string> missing;
    constexpr bool Required = true;
    constexpr bool Optional = false;
    (void)Optional;
    auto find = [&](const char* name) -> void* {
        const char* extension = extensionOf(name + 2);  // past "gl"
        if (extension && !extensionListHas(extensions, extension)) return nullptr;
        return lookup(name);
    };
#define QF_GL_LOAD(name, need)                                       \
    gl.name = reinterpret_cast<decltype(gl.name)>(find("gl" #name)); \
    if (!gl.name && need) missing.emplace_back("gl" #name);
    QF_GL_ENTRY_POINTS(QF_GL_LOAD)
#undef QF_GL_LOAD
    return missing;
}

}  // namespace qf
