#pragma once

#include <string>

namespace qf::cli {

struct InspectOptions {
    std::string stream;  // empty: the embedded stream
    bool json = false;
};
int runInspect(const InspectOptions& options);

struct EvalOptions {
    std::string stream;  // empty: the embedded stream
    int item = 0;
    float time = 0.0f;  // demo seconds
    bool json = false;
    std::string out;      // output file of families that write one (PNG, OBJ)
    std::string samples;  // "A:B:N": N spline parameters from A to B
};
int runEval(const EvalOptions& options);

}  // namespace qf::cli
