/*
 * Remaps the source image's channels through lookup tables. The settings are read once and turned
 * into 256 entries per channel, so the pixel loop does no arithmetic on colours, only lookups.
 * Without a source nothing is computed here.
 */
#include "bitmap/adjust_level_2d.h"

#include <array>

#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/channel_curve_table.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

void AdjustLevel2D::process() {
    BitmapOperator* source = pullSourceOrFallBack();
    if (!source) return;
    chargeImage(2);
    const Color inLow = inLow_->getComponents(), inHigh = inHigh_->getComponents();
    const Color outLow = outLow_->getComponents(), outHigh = outHigh_->getComponents();
    const ChannelCurveTable curve(gamma_->getComponents());

    // Each channel maps its 256 values independently: one lookup table per channel.
    std::array<std::array<uint8_t, 256>, 4> lut;
    for (int c = 0; c < 4; ++c) {
        const int32_t lo = channel(inLow, c), hi = channel(inHigh, c);
        // Equal bounds would divide by zero; a span of 1 makes a hard step instead: s up to lo
        // gives 0, anything above gives 255.
        const int32_t span = hi == lo ? 1 : hi - lo;
        const int32_t outLo = channel(outLow, c), outSpan = channel(outHigh, c) - outLo;
        for (int32_t s = 0; s < 256; ++s) {
            int32_t v = ((s - lo) * 256) / span;
            clampToByte(v);
            // Dividing by 256 means a curve value of 255 over the output range 0..255 gives 254.
            // An outHigh below outLow makes outSpan negative and inverts the channel.
            int32_t out = outLo + (outSpan * curve.at(c, v)) / 256;
            clampToByte(out);
            lut[c][s] = static_cast<uint8_t>(out);
        }
    }

    const PixelBuffer& in = source->readPixelBuffer();
    const int32_t width = buffer_.width();
    // Each call writes only its own rows and just reads the tables.
    parallelRows(buffer_.height(), width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const Color* s = in.row(y);
            Color* d = buffer_.row(y);
            for (int32_t x = 0; x < width; ++x) {
                d[x] = {lut[0][s[x].r], lut[1][s[x].g], lut[2][s[x].b], lut[3][s[x].a]};
            }
        }
    });
    clearDirty();
}

}  // namespace qf
