#pragma once

// One scoped guard for GL state: a drawing step tells it what it is about to change, and the
// guard puts all of it back, latest first, when it goes (or at restore()). Attribute groups and
// matrices go on GL's own stacks, but only when these have room: they are shallow (16 and 32
// entries on Mesa), and a push that does not fit would leave the matching pop to take state
// that is not its own. Bindings and single values are read and set back.

#include <array>
#include <cstdint>

#include "platform/gl_api.h"

namespace qf {

class GlStateGuard {
public:
    GlStateGuard() = default;
    ~GlStateGuard() { restore(); }
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

    // glPushAttrib(mask); false, with nothing saved, when the attribute stack is full.
    bool attributes(GLbitfield mask);
    // glPushClientAttrib of every client group; false when its stack is full.
    bool clientAttributes();
    // Selects mode and pushes its matrix; false when that stack is full (mode still selected).
    // The pop selects mode again, on whichever texture unit is active then.
    bool matrix(GLenum mode);
    // Makes texture unit `unit` (0-based) active and pushes its texture matrix; popped on that
    // unit.
    bool textureMatrix(GLenum unit);
    // Pushes the projection, texture and modelview matrices, in that order, each then loaded
    // with the identity, leaving the modelview selected; they are popped modelview first,
    // leaving the projection selected. False when a stack was full (that one is loaded with
    // the identity all the same).
    bool matrixStacks();
    // The values of the projection and modelview matrices and of texture units 0 and 1, loaded
    // back whatever the stacks' depth (for drawing that may load matrices without pushing).
    void matrixValues();

    void activeTexture();        // GL_ACTIVE_TEXTURE
    void clientActiveTexture();  // GL_CLIENT_ACTIVE_TEXTURE
    void matrixMode();
    void program();       // the program in use
    void framebuffers();  // the draw and read frame-buffer bindings
    void texture2D();     // the GL_TEXTURE_2D binding of the active unit
    void viewport();
    void capability(GLenum cap);  // enabled or not
    // Saves the pixel-store value (GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, ...), then sets it.
    void pixelStore(GLenum name, GLint value);

    // Puts back everything saved, latest first; the guard is then empty.
    void restore();

private:
    enum class Kind : uint8_t {
        Attributes,
        ClientAttributes,
        Matrix,
        TextureMatrix,
        MatrixValue,
        ActiveTexture,
        ClientActiveTexture,
        MatrixMode,
        Program,
        Framebuffers,
        Texture2D,
        Viewport,
        Capability,
        PixelStore,
    };
    struct Entry {
        Kind kind;
        GLenum name;         // the matrix mode, unit, capability or pixel-store name
        GLint values[4];     // what was saved
        GLfloat matrix[16];  // a saved matrix value
    };
    static constexpr int32_t kCapacity = 10;

    Entry& push(Kind kind, GLenum name = 0);
    // Saves the matrix of mode (on texture unit `unit` for GL_TEXTURE).
    void matrixValue(GLenum mode, GLenum unit);
    static void undo(const Entry& entry);

    std::array<Entry, kCapacity> entries_;
    int32_t count_ = 0;
};

}  // namespace qf
