/*
 * Keeps running totals of what a graph's operators hold, compute and draw, and stops with a
 * BudgetError naming the operator that takes a total past its limit. Memory is a balance that can
 * fall again, while work and drawing only add up until a new frame or precalculation clears them.
 * Between beginPrecalculation and endPrecalculation, work goes to a total of its own; drawing uses
 * one counter for both phases, so both calls clear it. Outside precalculation, frames are noticed
 * lazily, at the next positive charge after the demo time was set.
 */
#include "core/resource_meter.h"

#include <algorithm>
#include <cstdio>

#include "core/demo_context.h"
#include "core/graph.h"
#include "core/operator.h"

namespace qf {

namespace {

std::string formatUnits(int64_t units) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(units));
    return text;
}

}  // namespace

// One shared, changeable object. A meter copies it when built without explicit limits, so later
// changes here don't reach meters that already exist.
ResourceLimits& ResourceLimits::defaults() {
    static ResourceLimits limits;
    return limits;
}

std::string formatBytes(int64_t bytes) {
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    auto value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stops at the last entry of kUnits, so larger sizes stay in TiB. For 1610612736 bytes, value
    // goes 1572864, 1536, 1.5 and unit ends at 2: "1.5 GiB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %s", value, kUnits[unit]);
    return text;
}

std::optional<int64_t> parseByteCount(std::string_view text) {
    int64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Checked before multiplying, so value * 10 plus a digit up to 9 can't overflow.
        if (value > (INT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (i == 0) return std::nullopt;
    std::string_view suffix = text.substr(i);
    int shift = 0;
    if (!suffix.empty()) {
        const char unit = static_cast<char>(suffix[0] & ~0x20);  // upper case
        const std::string_view units = "KMGT";
        const size_t at = units.find(unit);
        if (at == std::string_view::npos) return std::nullopt;
        // The position in "KMGT" gives the power of 1024: for "512M", at is 1, shift is 20 and the
        // result 536870912.
        shift = 10 * static_cast<int>(at + 1);
        suffix.remove_prefix(1);
        std::string rest(suffix);
        for (char& c : rest) c = static_cast<char>(c | 0x20);  // lower case
        if (rest != "" && rest != "b" && rest != "ib") return std::nullopt;
    }
    // Comparing with the shifted-down maximum catches overflow before the shift happens.
    if (value == 0 || value > (INT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

void ResourceMeter::hold(const Operator* op, int64_t bytes) {
    int64_t& mine = holdings_[op];
    // Takes out op's former share first: with 100 held, 30 of it op's, a new size of 50 gives 120.
    const int64_t total = held_ - mine + bytes;
    // Only growth can be refused; an operator that shrinks or keeps its size passes even when the
    // total is over budget. A refusal leaves held_ as it was.
    if (bytes > mine && total > limits_.memoryBytes) {
        fail(op, "needs " + formatBytes(bytes) + " for its result, which would bring the show's " +
                     "results to " + formatBytes(total) + ", past the memory budget of " +
                     formatBytes(limits_.memoryBytes));
    }
    held_ = total;
    mine = bytes;
}

void ResourceMeter::plan(const Operator* op, int64_t bytes) {
    // Kept apart from held_, so planned bytes aren't counted twice when hold reports the real
    // results.
    planned_ += bytes;
    if (planned_ > limits_.memoryBytes) {
        fail(op, "needs " + formatBytes(bytes) + " for its result, which brings the show's " +
                     "results to at least " + formatBytes(planned_) +
                     ", past the memory budget of " + formatBytes(limits_.memoryBytes));
    }
}

void ResourceMeter::spend(const Operator* op, int64_t units) {
    if (units <= 0) return;
    if (precalculating_) {
        // Added before the check, so a refused step stays in the total.
        precalcSpent_ += units;
        if (precalcSpent_ > limits_.precalcWork) {
            fail(op, "passes the precalculation's work budget of " +
                         formatUnits(limits_.precalcWork) + " units (this step costs " +
                         formatUnits(units) + ")");
        }
        return;
    }
    followFrame();
    frameSpent_ += units;
    if (frameSpent_ > limits_.frameWork) {
        fail(op, "passes one frame's work budget of " + formatUnits(limits_.frameWork) +
                     " units (this step costs " + formatUnits(units) + ")");
    }
}

void ResourceMeter::followFrame() {
    // A frame is everything computed and drawn between two settings of the demo time.
    const uint64_t frame = graph_.context.timeSetCount();
    if (frame == frame_) return;
    frame_ = frame;
    frameSpent_ = 0;
    drawingSpent_ = 0;
}

int64_t ResourceMeter::frameDrawingBudget() const {
    const Vec2i screen = graph_.context.getScreenSize();
    const int64_t pixels = int64_t{std::max(screen.x, 0)} * std::max(screen.y, 0);
    // Negative sides count as 0 and so get the base budget. A 1920 x 1080 screen has about 2.64
    // times the reference pixels and gets that much more.
    if (pixels <= ResourceLimits::kDrawingScreenPixels) return limits_.frameDrawing;
    // In proportion, rounded up; no realistic screen comes near an overflow.
    const double scaled = static_cast<double>(limits_.frameDrawing) * static_cast<double>(pixels) /
                          static_cast<double>(ResourceLimits::kDrawingScreenPixels);
    // The cap lies below INT64_MAX, which keeps the conversion from double defined.
    return static_cast<int64_t>(std::min(scaled, 9.0e18));
}

void ResourceMeter::spendDrawing(const Operator* op, int64_t units) {
    if (units <= 0) return;
    // Following frames during precalculation could clear drawingSpent_ midway; its drawing must
    // add up as a whole against one frame's budget.
    if (!precalculating_) followFrame();
    drawingSpent_ += units;
    const int64_t budget = frameDrawingBudget();
    if (drawingSpent_ > budget) {
        fail(op, std::string("passes ") +
                     (precalculating_ ? "the precalculation's" : "one frame's") +
                     " drawing budget of " + formatUnits(budget) + " units (this draw costs " +
                     formatUnits(units) + ")");
    }
}

void ResourceMeter::beginPrecalculation() {
    precalculating_ = true;
    precalcSpent_ = 0;
    drawingSpent_ = 0;
}

void ResourceMeter::endPrecalculation() {
    precalculating_ = false;
    // Without this, the first frame would be charged for the precalculation's drawing.
    drawingSpent_ = 0;
}

void ResourceMeter::fail(const Operator* op, const std::string& reason) const {
    const int32_t item = graph_.itemNumberOf(op);
    // An operator without a positive item number is reported at offset 0.
    throw BudgetError(item > 0 ? graph_.itemOffsets[static_cast<size_t>(item)] : 0,
                      graph_.describe(op) + " " + reason);
}

}  // namespace qf
