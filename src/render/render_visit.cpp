#include "render/render_visit.h"

namespace qf {

namespace {
// Main thread only, like all drawing.
int32_t gDepth = 0;
int32_t gVisitsLeft = 0;
}  // namespace

RenderVisit::RenderVisit() {
    if (gDepth++ == 0) gVisitsLeft = kMaxVisits;
    allowed_ = gVisitsLeft > 0;
    if (allowed_) --gVisitsLeft;
}

RenderVisit::~RenderVisit() {
    --gDepth;
}

}  // namespace qf
