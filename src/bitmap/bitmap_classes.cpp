#include "core/family_factories.h"
#include "core/operator.h"

namespace qf {

std::unique_ptr<Operator> createBitmapOperator(int32_t typeId) {
    switch (typeId) {
        default: return nullptr;  // not built yet: the factory uses placeholders
    }
}

}  // namespace qf
