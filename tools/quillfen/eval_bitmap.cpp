// quillfen eval for the bitmap family.

#include "eval_printers.h"

namespace qf::cli {

bool printBitmap(Operator*, EvalRequest&) {
    return false;
}  // not built yet

}  // namespace qf::cli
