/*
 * Composes a stack of images in buffer_. process() copies the background there, computes the
 * remaining inputs, then calls layOver() for each layer in input order. layOver() finds the
 * overlap on each axis with placeAxis() and combines the pixels there, with the alpha treatment
 * deciding which channels go through blendChannel() and what becomes of alpha. The parameters
 * reach layOver() through members, so process() has to set them first. The working alphas are
 * carried from pixel to pixel and from layer to layer, which makes the order of pixels matter.
 */
#include "bitmap/merge.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"

// [SECTION] blend functions
// [SECTION] placing a layer
// [SECTION] process

namespace qf {

using namespace bitmap;

namespace {

// [SECTION] blend functions

struct BlendContext {
    int32_t blend;
    Color above, other;
    // A pointer, so that blendChannel sees the alphas the pixel loop sets after this context is
    // built.
    Merge::WorkingAlphas* alphas;
};

// Base value a, layer value b (0..255), channel c (0 r .. 3 a).
int32_t blendChannel(const BlendContext& ctx, int32_t a, int32_t b, int c) {
    switch (ctx.blend) {
        // f is the layer's share of the result alpha. With layer 128 and result 255, f = 128, so a
        // = 100 and b = 200 give 49 + 100 = 149. A result alpha of 0 gives f = 0, which avoids the
        // division and returns the base value.
        case 0: {
            const auto w = static_cast<uint32_t>(ctx.alphas->result);
            const auto la = static_cast<uint32_t>(ctx.alphas->layer);
            const uint32_t f = w == 0 ? 0u : (la * 255u) / w;
            const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
            return static_cast<int32_t>(((255u - f) * ua) / 255u + (ub * f * 255u) / 65025u);
        }
        case 1:
            return (a * b) >> 8;
        case 2:
            return 255 - (((255 - b) * (255 - a)) >> 8);
        case 3:
            // The base value picks the branch: dark values are multiplied, bright ones screened. a
            // = 64 with b = 255 gives 127.
            return a < 128 ? (b * a) >> 7 : 255 - (((255 - b) * (255 - a)) >> 7);
        case 4:
            // b = 255 would divide by zero. Other values can leave the byte range: a = 200 with b
            // = 128 gives 403, which the caller clamps or cuts to its low byte.
            return b == 255 ? 255 : (a * 256) / (255 - b);
        case 5:
            return a + b;
        case 6:
            return a - b;
        case 7:
            return a & b;
        case 8:
            return a | b;
        case 9:
            return a ^ b;
        case 10:
            return b == 0 ? a : a % b;
        case 11:
            return std::min(a, b);
        case 12:
            return std::max(a, b);
        case 13:
            return std::abs(a - b);
        default:
            // The choice is made per channel, so one pixel can mix both colours; equal values take
            // other.
            return channel(a > b ? ctx.above : ctx.other, c);
    }
}

// [SECTION] placing a layer

// One axis of a layer's placement: where the overlap starts in the layer and in the base, and
// how long it is.
struct Span {
    int32_t layerStart;
    int32_t baseStart;
    int32_t length;
};

// p is where the layer starts in base coordinates. For base 256 and layer 64, shift 0 gives p = 96
// and the full length 64; shift -120 gives p = -24, so the layer is read from 24 for 40 pixels;
// shift 120 gives p = 216 and also 40 pixels. A layer moved out past the start is held at
// -layerSize, which gives length 0 and makes layOver return.
Span placeAxis(int32_t baseSize, int32_t layerSize, int32_t shift) {
    int32_t p = wrapAdd((baseSize - layerSize) / 2, shift);
    clampInt(p, -layerSize, baseSize - 1);
    if (p < 0) return {-p, 0, std::min(layerSize + p, baseSize)};
    return {0, p, p > baseSize - layerSize ? baseSize - p : layerSize};
}

}  // namespace

// base and destination may be the same buffer: both are addressed at the same position, and each
// base pixel is copied to sp before its destination is written.
void Merge::layOver(const PixelBuffer& base, const PixelBuffer& layer, PixelBuffer& destination) {
    const Span sx = placeAxis(base.width(), layer.width(), shift_.x);
    const Span sy = placeAxis(base.height(), layer.height(), shift_.y);
    if (sx.length <= 0 || sy.length <= 0) return;

    const int32_t treatment = alphaTreatment_;
    const bool clamp = clampChannels_;
    auto clamped = [clamp](int32_t v) {
        if (clamp) clampToByte(v);
        return v;
    };
    // Each chunk of rows works on its own copy of the working alphas; afterwards the object
    // keeps those of the last pixel, as one pass in row order would.
    const int32_t chunks = chunkCount(sy.length, sx.length);
    // Starting from alphas_ matters for treatments 1 and 6, which set neither value: blend
    // function 0 then reads what an earlier layer or computation left.
    std::vector<WorkingAlphas> chunkAlphas(static_cast<size_t>(chunks), alphas_);
    // char rather than bool, because vector<bool> packs flags into shared bytes and chunks writing
    // them at the same time would race.
    std::vector<char> touched(static_cast<size_t>(chunks), 0);

    parallelChunks(sy.length, sx.length, [&](int32_t chunk, int32_t r0, int32_t r1) {
        WorkingAlphas& wa = chunkAlphas[static_cast<size_t>(chunk)];
        const BlendContext ctx{blend_, above_, other_, &wa};
        auto blend = [&ctx](int32_t a, int32_t b, int c) { return blendChannel(ctx, a, b, c); };
        for (int32_t row = r0; row < r1; ++row) {
            const Color* s = base.row(sy.baseStart + row) + sx.baseStart;
            const Color* l = layer.row(sy.layerStart + row) + sx.layerStart;
            Color* d = destination.row(sy.baseStart + row) + sx.baseStart;
            for (int32_t x = 0; x < sx.length; ++x) {
                const Color sp = s[x], lp = l[x];
                int32_t r = sp.r, g = sp.g, b = sp.b, a = sp.a;
                switch (treatment) {
                    case 0:
                    case 4: {
                        if (treatment == 0) {
                            // Two alphas of 128 combine to 255 - 63 = 192.
                            wa.result = 255 - (((255 - lp.a) * (255 - sp.a)) >> 8);
                        } else {
                            wa.result = sp.a;
                        }
                        // Both working alphas have to be set before mix runs, since blend function
                        // 0 reads them.
                        wa.layer = lp.a;
                        const int32_t la = wa.layer;
                        // Blend function 0 can return values far outside a byte (its
                        // unsigned arithmetic wraps), so the product wraps in 32 bits too.
                        auto mix = [&](int32_t sc, int32_t lc, int c) {
                            // The weights add up to 255 but the shifts divide by 256, so a layer
                            // alpha of 0 turns a base value of 100 into 99.
                            return clamped(wrapAdd(wrapMul(blend(sc, lc, c), la) >> 8,
                                                   ((255 - la) * sc) >> 8));
                        };
                        r = mix(sp.r, lp.r, 0);
                        g = mix(sp.g, lp.g, 1);
                        b = mix(sp.b, lp.b, 2);
                        a = treatment == 0 ? wa.result : sp.a;
                        break;
                    }
                    case 1:
                        // Colour stays that of the base; only alpha is blended.
                        a = clamped(blend(sp.a, lp.a, 3));
                        break;
                    case 2:
                        wa.layer = lp.a;
                        // Blending the alphas with function 0 needs the combined alpha first. The
                        // blended alpha then replaces it and is what the three colour channels
                        // divide by, so alpha has to be done before colour.
                        wa.result = 255 - (((255 - lp.a) * (255 - sp.a)) >> 8);
                        wa.result = clamped(blend(sp.a, lp.a, 3));
                        a = wa.result;
                        r = clamped(blend(sp.r, lp.r, 0));
                        g = clamped(blend(sp.g, lp.g, 1));
                        b = clamped(blend(sp.b, lp.b, 2));
                        break;
                    case 3:
                    case 5:
                        // Here the layer alpha does not weight the colours, except inside blend
                        // function 0. Treatment 3 multiplies the two alphas, treatment 5 takes the
                        // layer's.
                        if (treatment == 3) {
                            wa.result = (sp.a * lp.a) >> 8;
                        } else {
                            wa.result = lp.a;
                        }
                        wa.layer = lp.a;
                        r = clamped(blend(sp.r, lp.r, 0));
                        g = clamped(blend(sp.g, lp.g, 1));
                        b = clamped(blend(sp.b, lp.b, 2));
                        a = treatment == 3 ? wa.result : lp.a;
                        break;
                    default:  // 6: the layer's red channel masks the base alpha
                        // Dividing by 255 lets a red of 255 keep the base alpha exactly; red 128
                        // turns alpha 200 into 100.
                        a = clamped((lp.r * sp.a) / 255);
                        break;
                }
                d[x] = {lowByte(r), lowByte(g), lowByte(b), lowByte(a)};
            }
        }
        touched[static_cast<size_t>(chunk)] = r1 > r0;
    });
    // The highest chunk that had rows holds the last pixel.
    for (int32_t k = chunks - 1; k >= 0; --k) {
        if (touched[static_cast<size_t>(k)]) {
            alphas_ = chunkAlphas[static_cast<size_t>(k)];
            break;
        }
    }
}

// [SECTION] process

void Merge::process() {
    BitmapOperator* first = pullSourceOrFallBack();
    if (!first) return;
    const int32_t blendMode = blendMode_->getValue(), alphaMode = alphaMode_->getValue();
    clampChannels_ = clamp_->getValue() != 0;
    above_ = colorAbove_->getComponents();
    other_ = colorOther_->getComponents();
    shift_ = offset_->getComponents();
    chargeImage(1 + 6 * (inputCount() - 1));
    const PixelBuffer& background = first->readPixelBuffer();
    // The whole background is copied because layers may cover only part of it.
    std::ranges::copy(background.pixels(), buffer_.pixels().begin());

    if (inputCount() > 1) {
        if (blendMode >= 0 && blendMode <= 14) blend_ = blendMode;
        if (alphaMode >= 0 && alphaMode <= 6) alphaTreatment_ = alphaMode;
        // Every layer is computed before any is laid; inputs that are not bitmaps are skipped.
        std::vector<BitmapOperator*> layers;
        for (int32_t i = 1; i < inputCount(); ++i) layers.push_back(pullInput(i));
        bool first_layer = true;
        for (BitmapOperator* layer : layers) {
            if (!layer) continue;
            // The first layer can read the background itself, as buffer_ still holds the same
            // pixels; later layers have to read the result so far.
            layOver(first_layer ? background : buffer_, layer->readPixelBuffer(), buffer_);
            first_layer = false;
        }
    }
    clearDirty();
}

}  // namespace qf
