/*
 * Turns a numeric type id into a newly made operator of the render family, owned by the caller.
 */
#include "render/bitmap_to_render.h"
#include "render/channel_mixer.h"
#include "render/depth_of_field.h"
#include "render/drawing_families.h"
#include "render/fx_detect_edges_sobel.h"
#include "render/fx_ps2_blur.h"
#include "render/fx_resize.h"
#include "render/layer_2d.h"
#include "render/render_extract_texture_fifo.h"
#include "render/render_merge.h"
#include "render/render_radial_blur.h"
#include "render/render_target.h"
#include "render/render_texture_fifo.h"

namespace qf {

// The ids are plain literals that nothing here ties to a class's getType, so a new case has to be
// matched to it by hand. A duplicate id does not compile, as case labels must differ.
std::unique_ptr<Operator> createRenderOperator(int32_t typeId) {
    switch (typeId) {
        case 15:
            return std::make_unique<Layer2D>();
        case 16:
            return std::make_unique<BitmapToRender>();
        case 19:
            return std::make_unique<RenderRadialBlur>();
        case 20:
            return std::make_unique<fxDetectEdgesSobel>();
        case 21:
            return std::make_unique<DepthOfField>();
        case 22:
            return std::make_unique<RenderTarget>();
        case 23:
            return std::make_unique<fxPS2Blur>();
        case 24:
            return std::make_unique<fxResize>();
        case 25:
            return std::make_unique<ChannelMixer>();
        case 28:
            return createSceneToRender();
        case 57:
            return std::make_unique<RenderMerge>();
        case 58:
            return std::make_unique<RenderExtractTextureFIFO>();
        case 59:
            return std::make_unique<RenderTextureFIFO>();
        default:
            // Null means the id has no case here, so callers must test the result before using it.
            return nullptr;
    }
}

}  // namespace qf
