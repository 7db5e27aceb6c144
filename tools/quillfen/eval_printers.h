#pragma once

// How quillfen eval shows an item's result, one printer per family. Each returns false when the
// operator is not of its family; otherwise it prints (text, or result as JSON with --json) or
// writes options.out, and returns true. Failures throw CommandError.

#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"

namespace qf {
class Operator;
}

namespace qf::cli {

struct EvalRequest {
    const EvalOptions& options;
    std::string label;      // "item N (Class) at T s", for text output
    nlohmann::json result;  // item, class, family and time; printers add their fields
};

bool printScalar(Operator* op, EvalRequest& request);  // eval_scalar.cpp
bool printArray(Operator* op, EvalRequest& request);   // eval_scalar.cpp
bool printBitmap(Operator* op, EvalRequest& request);  // eval_bitmap.cpp
bool printMesh(Operator* op, EvalRequest& request);    // eval_mesh.cpp
bool printSpline(Operator* op, EvalRequest& request);  // eval_spline.cpp

// Non-finite floats have no JSON form; they are printed as strings.
nlohmann::json jsonNumber(float v);

}  // namespace qf::cli
