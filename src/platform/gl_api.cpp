#include "platform/gl_api.h"

namespace qf {

GlApi gl;

std::vector<std::string> loadGlEntryPoints(GlProcLookup lookup) {
    std::vector<std::string> missing;
    constexpr bool Required = true;
    constexpr bool Optional = false;
    (void)Optional;
#define QF_GL_LOAD(name, need)                                         \
    gl.name = reinterpret_cast<decltype(gl.name)>(lookup("gl" #name)); \
    if (!gl.name && need) missing.emplace_back("gl" #name);
    QF_GL_ENTRY_POINTS(QF_GL_LOAD)
#undef QF_GL_LOAD
    return missing;
}

}  // namespace qf
