/*
 * Finds the drawing context through the demo context; an operator must therefore belong to a
 * context before it draws.
 */
#include "render/drawing_context.h"

#include <cassert>

#include "core/demo_context.h"
#include "core/operator.h"

namespace qf {

DrawingContext& drawingOf(const DemoContext& show) {
    assert(show.drawing() != nullptr);
    return *show.drawing();
}

DrawingContext& drawingOf(const Operator& op) {
    assert(op.context() != nullptr);
    return drawingOf(*op.context());
}

}  // namespace qf
