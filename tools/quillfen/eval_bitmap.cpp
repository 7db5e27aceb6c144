// quillfen eval for the bitmap family: size and pixel checksum, or the pixels as a PNG.

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "atomic_file.h"
#include "bitmap/bitmap_operator.h"
#include "eval_printers.h"
#include "stream_source.h"

namespace qf::cli {

namespace {

// FNV-1a, 64 bits, over the RGBA bytes in memory order.
uint64_t pixelChecksum(const PixelBuffer& image) {
    return fnv1a64(image.data(), image.pixels().size() * sizeof(Color));
}

// Writes the image as 8-bit RGBA, row 0 on top.
void writePng(std::FILE* file, const PixelBuffer& image, const std::string& path) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw CommandError(path + ": cannot start the PNG encoder");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw CommandError(path + ": the PNG encoder failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.row(y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

// Written whole or not at all (a temporary file beside the target, renamed over it).
void savePng(const PixelBuffer& image, const std::string& path) {
    if (image.empty()) throw CommandError(path + ": the image has no pixels; no PNG written");
    try {
        authoring::AtomicFile target(path);
        const int fd = ::dup(target.fd());
        std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
        if (!file) {
            if (fd >= 0) ::close(fd);
            throw CommandError(path + ": cannot write: " + std::strerror(errno));
        }
        try {
            writePng(file, image, path);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        if (std::fclose(file) != 0)
            throw CommandError(path + ": cannot write: " + std::strerror(errno));
        target.commit();
    } catch (const CommandError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw CommandError(e.what());
    }
}

}  // namespace

bool printBitmap(Operator* op, EvalRequest& request) {
    BitmapOperator* bitmap = asBitmap(op);
    if (!bitmap) return false;
    if (bitmap->isDirty()) bitmap->process();
    const PixelBuffer& image = bitmap->readPixelBuffer();
    const std::string checksum = hex64(pixelChecksum(image));
    const std::string& out = request.options.out;
    if (!out.empty()) savePng(image, out);

    request.result["width"] = image.width();
    request.result["height"] = image.height();
    request.result["checksum"] = checksum;
    if (!out.empty()) request.result["out"] = out;
    if (request.options.json) {
        std::printf("%s\n", request.result.dump().c_str());
    } else {
        std::printf("%s: %d x %d pixels, checksum %s (FNV-1a 64 of the RGBA bytes)%s%s\n",
                    request.label.c_str(), image.width(), image.height(), checksum.c_str(),
                    out.empty() ? "" : ", written to ", out.c_str());
    }
    return true;
}

}  // namespace qf::cli
