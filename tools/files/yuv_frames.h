#pragma once

// Frames as a video encoder takes them: 8-bit Y'CbCr 4:2:0 in three planes (I420, ffmpeg's
// yuv420p), BT.709 with limited range (Y' 16-235, Cb and Cr 16-240). Converting here, beside the
// drawing, costs a fraction of ffmpeg's general converter and sends the encoder 12 bits a pixel
// instead of 32.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qf::files {

// The bytes of one frame: a full-size Y' plane, then Cb and Cr at half size, rounded up.
size_t i420Bytes(int32_t width, int32_t height);

// The order of a pixel's four bytes.
enum class ChannelOrder { Rgba, Bgra };

// Pixels with rows bottom to top, as GL reads them, into an I420 frame top to bottom (i420Bytes
// bytes). Each chroma sample is the mean of its 2x2 block (the pixels there are of an odd size's
// edge). Alpha is ignored.
void bottomUpToI420(std::span<const uint8_t> pixels, ChannelOrder order, int32_t width,
                    int32_t height, std::span<uint8_t> out);

}  // namespace qf::files
