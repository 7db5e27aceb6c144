/*
 * Looks extension names up in the context's list and remembers, for the whole process, whether
 * multisampled render targets can be made.
 */
#include "platform/gl_extensions.h"

#include <cstring>

#include "platform/gl_api.h"

namespace qf {

int multisampleTargetSupport = -1;

bool extensionListHas(const char* list, const char* name) {
    if (!list || !name) return false;
    const size_t m = std::strlen(name);
    const char* p = list;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // The character after the match must end the word: GL_ARB_multi stops at the "s" of
        // GL_ARB_multisample and fails.
        if (std::strncmp(p, name, m) == 0 && (p[m] == ' ' || p[m] == '\0')) return true;
        while (*p && *p != ' ') ++p;
    }
    return false;
}

bool hasGlExtension(const char* name) {
    if (!gl.GetString) return false;
    return extensionListHas(reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS)), name);
}

void settleMultisampleTargetSupport() {
    // The first answer is kept, so the table must be loaded before this runs: an empty one would
    // settle on 0.
    if (multisampleTargetSupport != -1) return;
    multisampleTargetSupport = hasGlExtension("GL_ARB_multisample") &&
                                       gl.RenderbufferStorageMultisampleEXT && gl.BlitFramebufferEXT
                                   ? 1
                                   : 0;
}

}  // namespace qf
