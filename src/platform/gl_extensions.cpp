/*
 * Searches the driver's extension list and settles, once, whether multisampled render textures can
 * be used. With support, it also probes the driver for the sample count behind each request and
 * keeps the results in a table. The two sample queries read only that table and make no GL calls,
 * so settling must come first, with a current context and loaded entry points.
 */
#include "platform/gl_extensions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gl_api.h"

namespace qf {

int multisampleTargetSupport = -1;

namespace {

// Index n: the samples a buffer asking for n gets; empty until settled with support.
std::vector<int> samplesGiven;

// Asks the driver, with a 1 x 1 buffer for each count.
void settleSamplesGiven() {
    GLint most = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    // One slot more than the maximum lets n index directly: with most = 4 the slots are 0 to 4,
    // and the maximum reads back as size - 1 = 4.
    samplesGiven.assign(static_cast<size_t>(std::max(most, 0)) + 1, 0);
    GLuint buffer = 0;
    gl.GenRenderbuffersEXT(1, &buffer);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer);
    for (int n = 1; n <= most; ++n) {
        gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, n, GL_RGBA8, 1, 1);
        GLint given = n;
        if (gl.GetRenderbufferParameterivEXT)
            gl.GetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT,
                                             &given);
        // Starts from n and never drops below it, so the entry is the count asked for when the
        // parameter query is absent.
        samplesGiven[static_cast<size_t>(n)] = std::max(given, n);
    }
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gl.DeleteRenderbuffersEXT(1, &buffer);
}

}  // namespace

int multisampleTargetMaxSamples() {
    return samplesGiven.empty() ? 0 : static_cast<int>(samplesGiven.size()) - 1;
}

int multisampleSamplesGiven(int samples) {
    // An empty table has size 0, so before settling any positive request also returns here
    // unchanged.
    if (samples <= 0 || samples >= static_cast<int>(samplesGiven.size())) return samples;
    return samplesGiven[static_cast<size_t>(samples)];
}

bool extensionListHas(const char* list, const char* name) {
    if (!list || !name) return false;
    const size_t m = std::strlen(name);
    const char* p = list;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // The character after the match must end the word: GL_EXT_blend is not found in
        // GL_EXT_blend_color.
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
    if (multisampleTargetSupport != -1) return;
    multisampleTargetSupport = hasGlExtension("GL_ARB_multisample") &&
                                       gl.RenderbufferStorageMultisampleEXT && gl.BlitFramebufferEXT
                                   ? 1
                                   : 0;
    if (multisampleTargetSupport == 1) settleSamplesGiven();
}

}  // namespace qf
