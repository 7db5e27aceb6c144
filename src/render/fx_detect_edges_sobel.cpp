#include "render/fx_detect_edges_sobel.h"

#include "render/render_shaders.h"

namespace qf {

void fxDetectEdgesSobel::renderPass() {
    if (!program_.built())
        program_.build({}, shaders::fx_detect_edges_sobel_frag, {}, "fxDetectEdgesSobel");
    // Read before the output is bound: a merge asked for its texture draws itself and leaves
    // its own destination bound.
    const GLuint picture = source(0).texture();
    if (!holdPooledTexture(renderTexture_, source(0).outputSize())) return;
    beginPass(*renderTexture_, {});
    bindTextureUnit(0, picture);
    gl.Enable(GL_TEXTURE_2D);
    program_.use();
    program_.setUniformInt("inputTexture", 0);
    const float params[4] = {intens_->getValue(), rx_->getValue() / 100.0f, 0.0f, 0.0f};
    program_.setUniformVec4("params", params);
    drawFullTargetQuad();
    endPass(*renderTexture_, 1);
}

}  // namespace qf
