#pragma once

// What frames ask of GL, for benchmarks and play statistics. While a GlCallCounter lives, a few
// entry points of the table go through counting wrappers; the real table comes back when it
// goes. Counting costs a few nanoseconds a call and changes no drawing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl_api.h"

namespace qf {

struct GlCounts {
    // Runs of drawing (clears included) into one frame buffer: a post effect's quad is one,
    // a scene drawn into a target with its clear is one.
    int64_t passes = 0;
    int64_t draws = 0;    // clears, glEnd of immediate quads, array and element draws
    int64_t uploads = 0;  // glTexImage2D with pixels and glTexSubImage2D: data sent to textures
    int64_t uploadBytes = 0;
    int64_t blits = 0;  // multisample resolves and other frame-buffer blits
};

GlCounts operator-(const GlCounts& a, const GlCounts& b);

// Where drawing time goes, by what drew and at which size: measured by finishing GL before and
// after every draw, so it slows the frames it measures.
struct DrawCost {
    std::string kind;               // "clear", "draw" or "blit"
    GLuint program = 0;             // the program in use for draws, 0 for fixed function
    int32_t width = 0, height = 0;  // viewport of the draw
    int64_t calls = 0;
    double ms = 0.0;
};

class GlCallCounter {
public:
    // Installs the wrappers over the loaded table. One counter at a time.
    GlCallCounter();
    ~GlCallCounter();
    GlCallCounter(const GlCallCounter&) = delete;
    GlCallCounter& operator=(const GlCallCounter&) = delete;

    // Totals since the counter was made.
    GlCounts counts() const;

    // Times every draw from now on (or stops), adding to drawCosts().
    void timeDraws(bool on);
    // Summed by kind, program and size, most expensive first.
    std::vector<DrawCost> drawCosts() const;
};

}  // namespace qf
