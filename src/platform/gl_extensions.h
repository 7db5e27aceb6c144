#pragma once

// Extension tests and the one optional drawing feature: multisampled render textures.

namespace qf {

// Whether name occurs as a whole word of a space-separated extension list. A name that is only
// a prefix of a listed extension does not match; an empty or null list matches nothing.
bool extensionListHas(const char* list, const char* name);

// Whether the current context lists the extension.
bool hasGlExtension(const char* name);

// -1 until the first render texture asks, then 0 (no multisampled render textures) or 1.
extern int multisampleTargetSupport;
// Settles multisampleTargetSupport once: GL_ARB_multisample and the two entry points that
// multisampled targets need (storage and the resolving blit); with support, also the counts of
// samples the driver gives.
void settleMultisampleTargetSupport();
// The most samples a multisampled target may ask for; 0 until settled with support.
int multisampleTargetMaxSamples();
// The samples per pixel the driver gives a multisampled buffer that asks for `samples` (1 to
// the most): drivers round up to the counts they have (llvmpipe gives 4 for 2). As asked
// until settled.
int multisampleSamplesGiven(int samples);

}  // namespace qf
