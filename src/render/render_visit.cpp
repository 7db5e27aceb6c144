/*
 * Counts live visits and spends one budget among them, which the outermost visit refills.
 */
#include "render/render_visit.h"

namespace qf {

RenderVisit::RenderVisit(VisitBudget& budget) : budget_(budget) {
    if (budget_.depth++ == 0) budget_.left = kMaxVisits;
    allowed_ = budget_.left > 0;
    if (allowed_) --budget_.left;
}

RenderVisit::~RenderVisit() {
    --budget_.depth;
}

}  // namespace qf
