#include "core/operator.h"
#include "render/drawing_families.h"

namespace qf {

// Scene classes load as placeholders until they are built.
std::unique_ptr<Operator> createSceneOperator(int32_t) {
    return nullptr;
}

}  // namespace qf
