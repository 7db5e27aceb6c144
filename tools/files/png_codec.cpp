/*
 * Converts between RGBA pixels and PNG bytes in memory with libpng's simplified API, where one
 * png_image struct carries the size, format and error text from call to call. Encoding asks for
 * the size and then writes; decoding reads the header, checks the dimensions and only then
 * allocates and reads the pixels. writePngFile joins the encoder to the atomic writer.
 */
#include "png_codec.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "atomic_file.h"
#include "bitmap/pixel_buffer.h"

namespace qf::files {

std::vector<uint8_t> encodePng(const RgbaImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng requires a zeroed struct with its version set, and rejects a mismatch.
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A null buffer asks only for the size needed. Row stride 0 means tightly packed rows, so
    // pixels must hold width * height * 4 bytes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("cannot encode PNG: ") + png.message);
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("cannot encode PNG: ") + png.message);
    }
    // The second call sets size to the bytes actually written.
    out.resize(size);
    return out;
}

RgbaImage decodePng(std::span<const uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        throw std::runtime_error(std::string("not a readable PNG: ") + png.message);
    }
    // The header alone gives the size: refuse what no bitmap may hold before decoding (a small
    // file can claim gigabytes of pixels).
    if (png.width > static_cast<png_uint_32>(kMaxBitmapSide) ||
        png.height > static_cast<png_uint_32>(kMaxBitmapSide)) {
        // The header read left libpng state allocated; without a finishing read it must be freed
        // here.
        png_image_free(&png);
        const std::string side = std::to_string(kMaxBitmapSide);
        throw std::runtime_error("PNG of " + std::to_string(png.width) + " x " +
                                 std::to_string(png.height) + " is larger than a bitmap may be (" +
                                 side + " x " + side + ")");
    }
    // Set after the header read, which fills in the file's own format. PNG_IMAGE_SIZE depends on
    // it: 3 x 2 pixels need 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("damaged PNG: ") + png.message);
    }
    return image;
}

void writePngFile(const std::filesystem::path& path, const RgbaImage& image) {
    if (image.pixels.empty())
        throw std::runtime_error(path.string() + ": the picture is empty; no PNG written");
    // Encoding finishes before the writer starts, so a failure there creates no temporary file.
    writeFileAtomically(path, encodePng(image));
}

}  // namespace qf::files
