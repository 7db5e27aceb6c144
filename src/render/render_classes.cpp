#include "render/drawing_families.h"
#include "render/render_target.h"

namespace qf {

std::unique_ptr<Operator> createRenderOperator(int32_t typeId) {
    switch (typeId) {
        case 22:
            return std::make_unique<RenderTarget>();
        case 28:
            return createSceneToRender();
        default:
            return nullptr;
    }
}

}  // namespace qf
