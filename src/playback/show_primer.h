#pragma once

// Priming: what a show draws with, compiled before its first frame. A software rasteriser
// compiles a program's fragment pipeline for each combination of state it meets (blending,
// depth, multisampling, target formats, samplers) at the first draw that meets it, which with
// an empty shader cache takes a quarter of a second and more at the first frame of each part.
// The primer draws a twin of the show, loaded from the same stream with the same settings and
// sharing the show's drawing context (so the same programs), once at every change of the
// timeline's clips, with GL's rasterizer discarding every pixel: the driver compiles all of it
// behind the loading screen, and the show's own graph is untouched. The twin computes no bitmap:
// its textures are the show's own, lent.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/display_settings.h"

namespace qf {

class Graph;
class GraphLoader;
struct DrawingContext;

// The demo times at which a different set of clips becomes active, from 0 to the show's
// length: each set of clips once, at the first moment it is on screen.
std::vector<float> clipChangeMoments(const Graph& show);

class ShowPrimer {
public:
    // Whether the driver can discard what is drawn (GL 3.0, or EXT_transform_feedback); without
    // it nothing is primed. Needs the GL context.
    static bool available();

    // Reads the twin from the show's stream, with the settings as the context's probe left
    // them. The bytes must outlive the primer; throws what loading throws.
    ShowPrimer(std::span<const uint8_t> stream, const DisplaySettings& probed);
    ~ShowPrimer();
    ShowPrimer(const ShowPrimer&) = delete;
    ShowPrimer& operator=(const ShowPrimer&) = delete;

    // Precalculates the twin and draws it at every clip change into drawing's targets with the
    // rasterizer discarding; show is the precalculated show it stands for, attached to drawing,
    // which lends it its bitmaps' textures. The twin's textures go back to the pool, which then
    // lets go of every free texture, so that the show's own targets start as they would have.
    // progress (0..1) is told after each moment, with the rasterizer drawing again. Then the
    // twin goes.
    void prime(DrawingContext& drawing, const Graph& show,
               const std::function<void(float)>& progress);

private:
    std::unique_ptr<GraphLoader> twin_;
};

}  // namespace qf
