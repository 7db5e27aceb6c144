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
// multisampled targets need (storage and the resolving blit).
void settleMultisampleTargetSupport();

}  // namespace qf
