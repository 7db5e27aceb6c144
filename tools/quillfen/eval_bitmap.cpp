// quillfen eval for the bitmap family: size and pixel checksum, or the pixels as a PNG.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap/bitmap_operator.h"
#include "eval_printers.h"
#include "png_codec.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

// FNV-1a, 64 bits, over the RGBA bytes in memory order.
uint64_t pixelChecksum(const PixelBuffer& image) {
    // Only the pixel bytes are hashed, not the dimensions: a 2 x 8 and a 4 x 4 image with the same
    // 16 pixels in sequence get the same checksum, so width and height are reported beside it.
    return fnv1a64(image.data(), image.pixels().size() * sizeof(Color));
}

// Copies the pixels byte for byte, with no conversion or row flip, so Color must be laid out in
// memory as the RGBA bytes the PNG writer takes.
files::RgbaImage rgbaImageOf(const PixelBuffer& image) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    return {image.width(), image.height(),
            std::vector<uint8_t>(bytes, bytes + image.pixels().size() * sizeof(Color))};
}

}  // namespace

// False sends runEval on to the next printer; true ends its search.
bool printBitmap(Operator* op, EvalRequest& request) {
    BitmapOperator* bitmap = asBitmap(op);
    if (!bitmap) return false;
    // The pixels are read only after a dirty operator has been processed; otherwise checksum and
    // PNG would show an outdated result.
    if (bitmap->isDirty()) bitmap->process();
    const PixelBuffer& image = bitmap->readPixelBuffer();
    const std::string checksum = hex64(pixelChecksum(image));
    const std::string& out = request.options.out;
    if (!out.empty()) writePngOutput(out, rgbaImageOf(image));

    request.result["width"] = image.width();
    request.result["height"] = image.height();
    request.result["checksum"] = checksum;
    if (!out.empty()) request.result["out"] = out;
    if (request.options.json) {
        std::fprintf(request.report, "%s\n", request.result.dump().c_str());
    } else {
        // outputName runs even without --out, and whatever it gives for an empty path is printed
        // right after the closing parenthesis.
        std::fprintf(request.report,
                     "%s: %d x %d pixels, checksum %s (FNV-1a 64 of the RGBA bytes)%s%s\n",
                     request.label.c_str(), image.width(), image.height(), checksum.c_str(),
                     out.empty() ? "" : ", written to ", outputName(out).c_str());
    }
    return true;
}

}  // namespace qf::cli
