/*
 * Runs a one-input pass whose program is costed at eight texel reads per pixel.
 */
#include "render/fx_detect_edges_sobel.h"

#include "render/render_shaders.h"

namespace qf {

fxDetectEdgesSobel::fxDetectEdgesSobel()
    : SinglePassEffect(1, shaders::fx_detect_edges_sobel_frag, "fxDetectEdgesSobel", {.taps = 8}) {}

void fxDetectEdgesSobel::setUniforms(const ShaderProgram& program) {
    // An rx of 2 reaches the program as 0.02.
    const float params[4] = {intens_->getValue(), rx_->getValue() / 100.0f, 0.0f, 0.0f};
    program.setUniformVec4("params", params);
}

}  // namespace qf
