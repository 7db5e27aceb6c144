#pragma once

// Bounds the work of one outermost process or draw in the render family.
//
// Post effects, layers and merges process their inputs every time, dirty or not, so a graph
// that reaches a node along many paths redoes it once per path: a chain of k depth-of-field
// effects whose two inputs are both the effect before costs 2^k passes, which a user's stream
// can make last for hours. One outermost call (and everything it calls) runs at most
// kMaxVisits visits; further visits return at once and leave their previous output in place.
// Real shows stay far below the bound.

#include <cstdint>

namespace qf {

// The count of one drawing context; main thread only, like all drawing.
struct VisitBudget {
    int32_t depth = 0;  // RenderVisits alive
    int32_t left = 0;   // visits the outermost one has left
};

class RenderVisit {
public:
    static constexpr int32_t kMaxVisits = 1 << 14;

    explicit RenderVisit(VisitBudget& budget);
    ~RenderVisit();
    RenderVisit(const RenderVisit&) = delete;
    RenderVisit& operator=(const RenderVisit&) = delete;

    // False once the outermost call has used up its visits.
    bool allowed() const { return allowed_; }

private:
    VisitBudget& budget_;
    bool allowed_;
};

}  // namespace qf
