/*
 * Samples a path and an optional profile spline into a float texture, then draws the first input's
 * subtree with a program that reads it. While the operator is dirty, draw reaches prepareDeform
 * through process: parameters are copied into plain members, a program is picked, and
 * buildDataTexture runs only if a stamp changed or no texture exists yet. draw sends those members
 * as uniforms, so a changed parameter reaches the shader only by way of prepareDeform. The setup
 * pass skips all this and draws the subtree plainly.
 */
#include "scene/scene_wire_deform.h"

#include <algorithm>
#include <vector>

#include "platform/gl_helpers.h"
#include "render/drawing_context.h"
#include "scene/scene_limits.h"
#include "scene/scene_shaders.h"
#include "spline/spline_operator.h"

namespace qf {

namespace {

constexpr float kDegreesToRadians = 3.1416f / 180.0f;
// Units 0 and 1 are taken by the colorMap and glossMap samplers set in draw.
constexpr GLenum kDataUnit = 2;

// A null spline reads as the origin, so without a profile the third texel of each row is zero.
Vec3 pointOf(SplineOperator* spline, float t) {
    return spline ? spline->evaluate(t) : Vec3{};
}

}  // namespace

SceneWireDeform::~SceneWireDeform() {
    if (dataTexture_ != 0) gl.DeleteTextures(1, &dataTexture_);
}

void SceneWireDeform::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() == 2 || inputCount() == 3) prepareDeform();
}

void SceneWireDeform::prepareDeform() {
    processIfDirty(input(0));
    upAxisValue_ = upAxis_->getComponents();
    uStartValue_ = uStart_->getValue();
    uLengthValue_ = uLength_->getValue();
    scaleValue_ = scale_->getValue();
    deltaScaleValue_ = deltaScale_->getValue();
    rotationRadians_ = rotation_->getValue() * kDegreesToRadians;
    deltaRotationRadians_ = deltaRotation_->getValue() * kDegreesToRadians;
    deltaOriginValue_ = deltaOrigin_->getValue();

    // Columns: across (A x U), along (A), and the third axis; inverted, it takes object
    // coordinates to axis coordinates whose y is dot(A, p).
    const Vec3 along = mapAxis_->getComponents();
    // With A = (0, 1, 0) and U = (0, 0, 1), across is (1, 0, 0) and third is (0, 0, 1), so the
    // axes coincide with the object's own.
    Vec3 across = Vec3::cross(along, upAxisValue_);
    across.normalize();
    const Vec3 third = Vec3::cross(across, along);
    Matrix4 axisToObject;
    const Vec3 columns[3] = {across, along, third};
    for (int c = 0; c < 3; ++c) {
        // Column-major storage: column c starts at m[4 * c], so third fills m[8] to m[10].
        axisToObject.m[4 * c + 0] = columns[c].x;
        axisToObject.m[4 * c + 1] = columns[c].y;
        axisToObject.m[4 * c + 2] = columns[c].z;
    }
    mapAxisTObject_ = axisToObject;
    mapAxisTObject_.invertRigid();

    // One program with the gloss map and one without, shared by the show's deforms.
    const bool gloss = useGlossMap_->getValue() != 0;
    program_ = &drawingOf(*this).programs.slot("SceneWireDeform", gloss ? 1 : 0);
    if (!program_->built()) {
        // The prefix goes in as the first source string of both stages, so the define is in force
        // for all the shader text after it.
        const char* prefix = gloss ? "#define GLOSS_MAP 1\n" : "\n";
        std::vector<const char*> vertex{prefix}, fragment{prefix};
        vertex.insert(vertex.end(), shaders::scene_wire_deform_vert.begin(),
                      shaders::scene_wire_deform_vert.end());
        fragment.insert(fragment.end(), shaders::scene_wire_deform_frag.begin(),
                        shaders::scene_wire_deform_frag.end());
        program_->build(vertex, fragment, {}, "SceneWireDeform");
    }

    const int32_t pathRevision = input(1)->getRevision();
    const int32_t profileRevision = inputCount() == 3 ? input(2)->getRevision() : -1;
    const int32_t stamps[5] = {pathRevision, profileRevision, resolution_->getRevision(),
                               splineValueRange_->getRevision(), tangentDelta_->getRevision()};
    // Scale, rotation and the other uniform-only parameters are not stamped: changing them needs
    // no resampling. The texture test forces the first build whatever the stamps hold.
    if (std::equal(stamps, stamps + 5, stamps_) && dataTexture_ != 0) return;
    std::copy(stamps, stamps + 5, stamps_);
    buildDataTexture();
}

void SceneWireDeform::buildDataTexture() {
    SplineOperator* path = asSpline(input(1));
    SplineOperator* profile = inputCount() == 3 ? asSpline(input(2)) : nullptr;
    // Fewer than two rows would divide by zero when spacing the samples; a hostile count is
    // held to what a texture can be.
    rows_ = std::clamp(resolution_->getValue(), 2, kMaxWireDeformRows);
    range_ = splineValueRange_->getComponents();
    const float a = range_.x, b = range_.y;
    const float delta = tangentDelta_->getValue();
    // Twelve floats are four RGB texels. Only nine are written below, so the fourth texel stays
    // zero.
    data_.assign(static_cast<size_t>(rows_) * 12, 0.0f);
    for (int32_t i = 0; i < rows_; ++i) {
        // Both ends are sampled: a range of 0 to 2 with 5 rows gives t = 0, 0.5, 1, 1.5 and 2.
        const float t = a + (b - a) * static_cast<float>(i) / static_cast<float>(rows_ - 1);
        const Vec3 p = pointOf(path, t);
        // A forward difference, normalized so that the path's speed does not affect it; the last
        // row therefore evaluates the path beyond the range when delta is positive.
        Vec3 tangent = pointOf(path, t + delta) - p;
        tangent.normalize();
        const Vec3 q = pointOf(profile, t);
        float* row = &data_[static_cast<size_t>(i) * 12];
        const Vec3 texels[3] = {p, tangent, q};
        for (int k = 0; k < 3; ++k) {
            row[3 * k + 0] = texels[k].x;
            row[3 * k + 1] = texels[k].y;
            row[3 * k + 2] = texels[k].z;
        }
    }
    // With both ends equal every row holds the same sample; a range of length 1 keeps the
    // shader's division finite and still maps every vertex onto it.
    if (range_.y == range_.x) range_.y = range_.x + 1.0f;

    if (dataTexture_) gl.DeleteTextures(1, &dataTexture_);
    GlStateGuard state;
    state.activeTexture();
    // Uploading on the data unit leaves the texture bindings of units 0 and 1 alone, and the guard
    // selects the former unit again.
    gl.ActiveTexture(GL_TEXTURE0 + kDataUnit);
    gl.GenTextures(1, &dataTexture_);
    gl.BindTexture(GL_TEXTURE_2D, dataTexture_);
    // Neighbouring texels in a row hold unrelated quantities, so filtering must not blend them.
    // The default minifying filter would also need mipmaps, and only level 0 is uploaded.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A float format keeps coordinates outside 0 to 1 and negative ones unclamped.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, 4, rows_, 0, GL_RGB, GL_FLOAT, data_.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void SceneWireDeform::draw(SceneRenderContext& ctx) {
    if (inputCount() != 2 && inputCount() != 3) return;
    if (ctx.pass == kSetupPass) {
        drawInput(input(0), ctx);
        return;
    }
    // Must precede the program test, since prepareDeform is what sets program_.
    process();
    GlStateGuard state;
    if (!program_ || !program_->built() || !state.attributes(kAllAttribBits)) return;

    const ShaderProgram& program = *program_;
    // The glUniform calls act on the program in use, so this comes before them. Other deforms may
    // share the program, so every uniform is sent again at each draw.
    program.use();
    state.activeTexture();
    bindTextureUnit(kDataUnit, dataTexture_);

    const GLuint p = program.program();
    program.setUniformInt("splineDataTexture2", kDataUnit);
    gl.UniformMatrix4fv(gl.GetUniformLocation(p, "mapAxisTObject"), 1, GL_FALSE, mapAxisTObject_.m);
    gl.Uniform3f(gl.GetUniformLocation(p, "upAxis"), upAxisValue_.x, upAxisValue_.y,
                 upAxisValue_.z);
    program.setUniformFloat("uStart", uStartValue_);
    program.setUniformFloat("uLength", uLengthValue_);
    program.setUniformInt("resolution", rows_);
    gl.Uniform2f(gl.GetUniformLocation(p, "splineValueRange"), range_.x, range_.y);
    program.setUniformFloat("scale", scaleValue_);
    program.setUniformFloat("deltaScale", deltaScaleValue_);
    program.setUniformFloat("rotation", rotationRadians_);
    program.setUniformFloat("deltaRotation", deltaRotationRadians_);
    program.setUniformFloat("deltaOrigin", deltaOriginValue_);
    // Read at draw time because the modelview depends on the cameras and transforms above, which
    // can change without making this operator dirty.
    Matrix4 cameraFromObject;
    gl.GetFloatv(GL_MODELVIEW_MATRIX, cameraFromObject.m);
    Matrix4 objectFromCamera = cameraFromObject;
    objectFromCamera.invertRigid();
    gl.UniformMatrix4fv(gl.GetUniformLocation(p, "matCameraTObject"), 1, GL_FALSE,
                        cameraFromObject.m);
    gl.UniformMatrix4fv(gl.GetUniformLocation(p, "matObjectTCamera"), 1, GL_FALSE,
                        objectFromCamera.m);
    program.setUniformInt("colorMap", 0);
    program.setUniformInt("glossMap", 1);
    // The shader fogs every vertex by the linear fog parameters; with fog off those are GL's
    // defaults (end 1), which would turn everything past one unit into fog colour.
    if (!gl.IsEnabled(GL_FOG)) {
        gl.Fogf(GL_FOG_START, 0.0f);
        gl.Fogf(GL_FOG_END, 1e30f);
    }

    drawInput(input(0), ctx);

    bindTextureUnit(kDataUnit, 0);
    // The GL attribute stack does not cover the current program, so the guard cannot undo
    // UseProgram.
    gl.UseProgram(0);
}

}  // namespace qf
