#pragma once

#include <vector>

#include "base/matrix4.h"
#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "render/shader_program.h"
#include "scene/scene_operator.h"

namespace qf {

// Bends the meshes of a subtree (input 0) along a path spline (input 1) in the vertex shader:
// the object axis mapAxis runs along the path, cross-sections are twisted and scaled along it
// and, with a profile spline (input 2), widened by the profile's x and y. The path is sampled
// into a float texture, rebuilt only when the splines or the sampling parameters change.
class SceneWireDeform : public SceneOperator {
public:
    ~SceneWireDeform() override;
    int32_t getType() const override { return type_id::SceneWireDeform; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;
    // Reads the parameters, builds the program and the data texture as needed.
    virtual void prepareDeform();

    GLuint dataTexture() const { return dataTexture_; }
    int32_t rows() const { return rows_; }
    const std::vector<float>& data() const { return data_; }  // rows x 4 texels x rgb
    // The program of the gloss setting last prepared (in the show's cache), or null before.
    const ShaderProgram* program() const { return program_; }

    Vector3FloatOperator& mapAxis() { return *mapAxis_; }
    Vector3FloatOperator& upAxis() { return *upAxis_; }
    FloatOperator& uStart() { return *uStart_; }
    FloatOperator& uLength() { return *uLength_; }
    IntOperator& resolution() { return *resolution_; }
    Vector2FloatOperator& splineValueRange() { return *splineValueRange_; }
    FloatOperator& tangentDelta() { return *tangentDelta_; }
    FloatOperator& scale() { return *scale_; }
    FloatOperator& deltaScale() { return *deltaScale_; }
    FloatOperator& rotation() { return *rotation_; }
    FloatOperator& deltaRotation() { return *deltaRotation_; }
    FloatOperator& deltaOrigin() { return *deltaOrigin_; }
    IntOperator& useGlossMap() { return *useGlossMap_; }

private:
    void buildDataTexture();

    Vector3FloatOperator* mapAxis_ = bind<Vector3FloatOperator>("mapAxis");
    Vector3FloatOperator* upAxis_ = bind<Vector3FloatOperator>("upAxis");
    FloatOperator* uStart_ = bind<FloatOperator>("uStart");
    FloatOperator* uLength_ = bind<FloatOperator>("uLength");
    IntOperator* resolution_ = bind<IntOperator>("resolution");
    Vector2FloatOperator* splineValueRange_ = bind<Vector2FloatOperator>("splineValueRange");
    FloatOperator* tangentDelta_ = bind<FloatOperator>("tangentDelta");
    FloatOperator* scale_ = bind<FloatOperator>("scale");
    FloatOperator* deltaScale_ = bind<FloatOperator>("deltaScale");
    FloatOperator* rotation_ = bind<FloatOperator>("rotation");
    FloatOperator* deltaRotation_ = bind<FloatOperator>("deltaRotation");
    FloatOperator* deltaOrigin_ = bind<FloatOperator>("deltaOrigin");
    IntOperator* useGlossMap_ = bind<IntOperator>("useGlossMap");

    // Parameter values as the shader takes them, read by prepareDeform.
    Vec3 upAxisValue_;
    float uStartValue_ = 0, uLengthValue_ = 0, scaleValue_ = 0, deltaScaleValue_ = 0;
    float rotationRadians_ = 0, deltaRotationRadians_ = 0, deltaOriginValue_ = 0;
    Vec2 range_;
    int32_t rows_ = 2;
    Matrix4 mapAxisTObject_;

    ShaderProgram* program_ = nullptr;
    GLuint dataTexture_ = 0;
    std::vector<float> data_;
    // Revisions the data texture was built from: path, profile (-1 without), resolution,
    // splineValueRange and tangentDelta.
    int32_t stamps_[5] = {-1, -1, -1, -1, -1};
};

}  // namespace qf
