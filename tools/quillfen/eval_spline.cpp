// quillfen eval for the spline family.

#include "eval_printers.h"

namespace qf::cli {

bool printSpline(Operator*, EvalRequest&) {
    return false;
}  // not built yet

}  // namespace qf::cli
