#include "core/operator.h"
#include "render/drawing_families.h"

namespace qf {

// Loads as a placeholder until the scene family is built.
std::unique_ptr<Operator> createSceneToRender() {
    return nullptr;
}

}  // namespace qf
