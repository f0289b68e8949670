/*
 * Encodes a white one-bit greyscale PNG straight into a byte array by handing libpng the same row
 * for every line. An empty array means that libpng failed.
 */
#include "support/flat_png.h"

#include <png.h>

#include <vector>

namespace testsupport {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
void flush(png_structp) {}

}  // namespace

QByteArray flatPng(int width, int height) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by jumping back here, which makes setjmp return non-zero; the
    // half-written output is then dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered runs of one byte: run-length matching is many times quicker than the default.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_strategy(png, 3 /* Z_RLE */);
    png_write_info(png, info);
    // Eight pixels share a byte, rounded up: width 10 gives 17 / 8 = 2 bytes. Set bits are white
    // in greyscale.
    const std::vector<png_byte> row(size_t(width + 7) / 8, 0xFF);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport
