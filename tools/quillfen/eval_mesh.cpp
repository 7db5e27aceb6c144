// quillfen eval for the mesh family.

#include "eval_printers.h"

namespace qf::cli {

bool printMesh(Operator*, EvalRequest&) {
    return false;
}  // not built yet

}  // namespace qf::cli
