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

struct CompileOptions {
    std::string source;  // show source (YAML)
    std::string output;  // stream file
    bool quiet = false;
};
int runCompile(const CompileOptions& options);

struct DecompileOptions {
    std::string stream;  // empty: the embedded stream
    std::string output;  // show source; PNGs of raw bitmaps go beside it
};
int runDecompile(const DecompileOptions& options);

}  // namespace qf::cli
