#pragma once

// How quillfen eval shows an item's result, one printer per family. Each returns false when the
// operator is not of its family; otherwise it prints (text, or result as JSON with --json) or
// writes options.out, and returns true. Failures throw CommandError.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "base/vector.h"
#include "display_options.h"

namespace qf {
class Graph;
class Operator;
class ShowSession;
}  // namespace qf

namespace qf::cli {

struct EvalOptions {
    std::string stream;  // empty: the embedded stream
    int item = 0;        // 0: by --node
    std::string node;    // the item by name
    double time = 0.0;   // demo seconds
    bool json = false;
    std::string out;         // output file of families that write one (PNG, OBJ); - for stdout
    std::string samples;     // "A:B:N": N spline parameters from A to B
    DisplayOptions display;  // the screen render items draw on and the show's bindings
    std::string music;       // what feeds the audio target
    bool noAudio = false;    // leave the audio target unfed
};

struct EvalRequest {
    const EvalOptions& options;
    std::string label;      // "item N (Class) at T s", for text output
    nlohmann::json result;  // item, class, family and time; printers add their fields
    Vec2i screen;           // size of the headless screen that render items draw on
    FILE* report;           // where the text or JSON goes: stdout, or stderr when out is
    ShowSession& session;   // the show, brought to just before the frame at the item's time
    double position;        // that frame's music position
};

bool printScalar(Operator* op, EvalRequest& request);  // eval_scalar.cpp
bool printArray(Operator* op, EvalRequest& request);   // eval_scalar.cpp
bool printBitmap(Operator* op, EvalRequest& request);  // eval_bitmap.cpp
bool printMesh(Operator* op, EvalRequest& request);    // eval_mesh.cpp
bool printSpline(Operator* op, EvalRequest& request);  // eval_spline.cpp

// Draws the frame at request.position, as render draws it, and shows the picture the item holds
// in it (a node no clip draws then is drawn alone after it).
bool printRender(Operator* op, EvalRequest& request);  // eval_render.cpp

// FNV-1a 64 over raw bytes: the checksums eval prints for pictures and meshes.
inline uint64_t fnv1a64(const void* data, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

inline std::string hex64(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Non-finite floats have no JSON form; they are printed as strings.
nlohmann::json jsonNumber(float v);

}  // namespace qf::cli
