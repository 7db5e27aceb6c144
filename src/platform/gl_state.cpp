/*
 * Records pieces of GL state in a small fixed array and undoes them in reverse order. Each saving
 * method appends an entry, either after a push onto one of GL's own stacks or with values read
 * back from GL, and restore() walks the array from its end. The order of saving therefore matters:
 * what is saved first is put back last and has the final say over selectors such as the matrix
 * mode and the active texture unit. The same context must be current when saving and when
 * restoring.
 */
#include "platform/gl_state.h"

#include <cassert>

namespace qf {

namespace {

// Both values start at 0, so a query that writes nothing counts as a full stack and no push is
// made.
bool stackHasRoom(GLenum depthQuery, GLenum mostQuery) {
    GLint depth = 0, most = 0;
    gl.GetIntegerv(depthQuery, &depth);
    gl.GetIntegerv(mostQuery, &most);
    return depth < most;
}

bool matrixStackHasRoom(GLenum mode) {
    switch (mode) {
        case GL_PROJECTION:
            return stackHasRoom(GL_PROJECTION_STACK_DEPTH, GL_MAX_PROJECTION_STACK_DEPTH);
        // GL keeps a texture stack per unit and answers for the active one, so the unit must be
        // selected before this test.
        case GL_TEXTURE:
            return stackHasRoom(GL_TEXTURE_STACK_DEPTH, GL_MAX_TEXTURE_STACK_DEPTH);
        default:
            return stackHasRoom(GL_MODELVIEW_STACK_DEPTH, GL_MAX_MODELVIEW_STACK_DEPTH);
    }
}

GLenum matrixQuery(GLenum mode) {
    switch (mode) {
        case GL_PROJECTION:
            return GL_PROJECTION_MATRIX;
        case GL_TEXTURE:
            return GL_TEXTURE_MATRIX;
        default:
            return GL_MODELVIEW_MATRIX;
    }
}

}  // namespace

GlStateGuard::Entry& GlStateGuard::push(Kind kind, GLenum name) {
    // The call sites save a fixed set each; more is a mistake in the code, not in a show.
    assert(count_ < kCapacity);
    // Only kind and name are set here; the caller fills in the values that undo() reads for that
    // kind. The reference points into the fixed array, so later pushes do not move it.
    Entry& entry = entries_[static_cast<size_t>(count_++)];
    entry.kind = kind;
    entry.name = name;
    return entry;
}

bool GlStateGuard::attributes(GLbitfield mask) {
    if (!stackHasRoom(GL_ATTRIB_STACK_DEPTH, GL_MAX_ATTRIB_STACK_DEPTH)) return false;
    gl.PushAttrib(mask);
    // Recorded only after a real push, so each recorded entry has exactly one pop to match it.
    push(Kind::Attributes);
    return true;
}

bool GlStateGuard::clientAttributes() {
    if (!stackHasRoom(GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH)) return false;
    gl.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    push(Kind::ClientAttributes);
    return true;
}

bool GlStateGuard::matrix(GLenum mode) {
    gl.MatrixMode(mode);
    if (!matrixStackHasRoom(mode)) return false;
    gl.PushMatrix();
    push(Kind::Matrix, mode);
    return true;
}

bool GlStateGuard::textureMatrix(GLenum unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.MatrixMode(GL_TEXTURE);
    if (!matrixStackHasRoom(GL_TEXTURE)) return false;
    gl.PushMatrix();
    push(Kind::TextureMatrix, unit);
    return true;
}

bool GlStateGuard::matrixStacks() {
    bool all = true;
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        // The call stands on the left of && so that it still runs after an earlier stack was full;
        // the other way round, the later matrices would be neither selected nor pushed.
        all = matrix(mode) && all;
        gl.LoadIdentity();
    }
    return all;
}

void GlStateGuard::matrixValue(GLenum mode, GLenum unit) {
    Entry& entry = push(Kind::MatrixValue, mode);
    // The name field already holds the mode, so the texture unit travels in values[0].
    entry.values[0] = static_cast<GLint>(unit);
    if (mode == GL_TEXTURE) gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.GetFloatv(matrixQuery(mode), entry.matrix);
}

void GlStateGuard::matrixValues() {
    // Saved before the matrices and so undone after them, because loading back the texture
    // matrices switches units. Together this takes five of the guard's ten entries.
    activeTexture();
    const auto active = static_cast<GLenum>(entries_[static_cast<size_t>(count_ - 1)].values[0]);
    matrixValue(GL_PROJECTION, 0);
    matrixValue(GL_MODELVIEW, 0);
    matrixValue(GL_TEXTURE, 0);
    matrixValue(GL_TEXTURE, 1);
    // Reading the texture matrices left unit 1 active; drawing goes on with the unit it had.
    gl.ActiveTexture(active);
}

void GlStateGuard::activeTexture() {
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, push(Kind::ActiveTexture).values);
}

void GlStateGuard::clientActiveTexture() {
    gl.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, push(Kind::ClientActiveTexture).values);
}

void GlStateGuard::matrixMode() {
    // Save this before any matrix: undoing a matrix entry selects that entry's mode, and only an
    // earlier matrix-mode entry is undone after it.
    gl.GetIntegerv(GL_MATRIX_MODE, push(Kind::MatrixMode).values);
}

void GlStateGuard::program() {
    gl.GetIntegerv(GL_CURRENT_PROGRAM, push(Kind::Program).values);
}

void GlStateGuard::framebuffers() {
    Entry& entry = push(Kind::Framebuffers);
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &entry.values[0]);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &entry.values[1]);
}

void GlStateGuard::texture2D() {
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, push(Kind::Texture2D).values);
}

void GlStateGuard::viewport() {
    gl.GetIntegerv(GL_VIEWPORT, push(Kind::Viewport).values);
}

void GlStateGuard::capability(GLenum cap) {
    push(Kind::Capability, cap).values[0] = gl.IsEnabled(cap) != GL_FALSE;
}

void GlStateGuard::pixelStore(GLenum name, GLint value) {
    // Read before it is set. If one name is saved twice, the reverse order ends on the value from
    // before the first call.
    gl.GetIntegerv(name, push(Kind::PixelStore, name).values);
    gl.PixelStorei(name, value);
}

// The count drops before each undo, so a second call, such as the destructor's after an explicit
// restore, finds nothing left to do.
void GlStateGuard::restore() {
    while (count_ > 0) undo(entries_[static_cast<size_t>(--count_)]);
}

void GlStateGuard::undo(const Entry& entry) {
    const GLint* v = entry.values;
    switch (entry.kind) {
        case Kind::Attributes:
            gl.PopAttrib();
            break;
        case Kind::ClientAttributes:
            gl.PopClientAttrib();
            break;
        case Kind::TextureMatrix:
            gl.ActiveTexture(GL_TEXTURE0 + entry.name);
            gl.MatrixMode(GL_TEXTURE);
            gl.PopMatrix();
            break;
        case Kind::Matrix:
            gl.MatrixMode(entry.name);
            gl.PopMatrix();
            break;
        case Kind::MatrixValue:
            // Only texture matrices belong to a unit. The unit selected here stays active until an
            // earlier entry changes it.
            if (entry.name == GL_TEXTURE) gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(v[0]));
            gl.MatrixMode(entry.name);
            gl.LoadMatrixf(entry.matrix);
            break;
        case Kind::ActiveTexture:
            gl.ActiveTexture(static_cast<GLenum>(v[0]));
            break;
        case Kind::ClientActiveTexture:
            gl.ClientActiveTexture(static_cast<GLenum>(v[0]));
            break;
        case Kind::MatrixMode:
            gl.MatrixMode(static_cast<GLenum>(v[0]));
            break;
        case Kind::Program:
            gl.UseProgram(static_cast<GLuint>(v[0]));
            break;
        case Kind::Framebuffers:
            gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(v[0]));
            gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(v[1]));
            break;
        case Kind::Texture2D:
            // Binds on whichever unit is active at this moment. A step that switches units should
            // save the texture binding first and the active unit second, so that the unit is back
            // before this runs.
            gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(v[0]));
            break;
        case Kind::Viewport:
            gl.Viewport(v[0], v[1], v[2], v[3]);
            break;
        case Kind::Capability:
            if (v[0]) {
                gl.Enable(entry.name);
            } else {
                gl.Disable(entry.name);
            }
            break;
        case Kind::PixelStore:
            gl.PixelStorei(entry.name, v[0]);
            break;
    }
}

}  // namespace qf
