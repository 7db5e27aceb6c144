#include "bitmap/adjust_level_2d.h"
#include "bitmap/blur.h"
#include "bitmap/canvas.h"
#include "bitmap/canvas_size.h"
#include "bitmap/displace.h"
#include "bitmap/external_bitmap_raw.h"
#include "bitmap/gradient.h"
#include "bitmap/merge.h"
#include "bitmap/normal_map.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/radial.h"
#include "bitmap/rect.h"
#include "bitmap/text.h"
#include "bitmap/transform_2d.h"
#include "core/family_factories.h"

namespace qf {

std::unique_ptr<Operator> createBitmapOperator(int32_t typeId) {
    switch (typeId) {
        case 17:
            return std::make_unique<Text>();
        case 18:
            return std::make_unique<Canvas>();
        case 26:
            return std::make_unique<Blur>();
        case 27:
            return std::make_unique<Rect>();
        case 40:
            return std::make_unique<Gradient>();
        case 46:
            return std::make_unique<AdjustLevel2D>();
        case 47:
            return std::make_unique<CanvasSize>();
        case 48:
            return std::make_unique<Transform2D>();
        case 49:
            return std::make_unique<Merge>();
        case 50:
            return std::make_unique<ExternalBitmapRAW>();
        case 71:
            return std::make_unique<PerlinNoise>();
        case 72:
            return std::make_unique<NormalMap>();
        case 73:
            return std::make_unique<Displace>();
        case 78:
            return std::make_unique<Radial>();
        default:
            return nullptr;
    }
}

}  // namespace qf
