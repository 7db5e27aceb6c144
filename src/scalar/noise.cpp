/*
 * Turns a seeded lattice value into a scalar; truncation makes inputs from -0.9 to 0.9 share
 * lattice point 0.
 */
#include "scalar/noise.h"

#include "base/lattice_noise.h"
#include "base/scalar_math.h"

namespace qf {

void Noise::process() {
    if (!dirty_) return;
    if (inputCount() == 1) {
        const int32_t x = truncToInt(scalarValue(input(0)));
        const float n = hashNoise2(seed_->getValue(), x);
        const Vec2 r = range_->getComponents();
        const float span = r.y - r.x;
        // With range (2, 6), n = -1 gives -2, n = 0 gives 2 and n = 1 gives 6.
        value_ = r.x + span * n;
    }
    clearDirty();
}

}  // namespace qf
