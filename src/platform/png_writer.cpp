/*
 * Converts an image to premultiplied 32-bit pixels and streams it through libpng to a device, one
 * row at a time. A pass over the alpha values chooses three or four bytes a pixel, which fixes
 * both the row buffer and the header. The outer function owns whatever has a destructor, because a
 * libpng error jumps straight out of the encoding one, and it frees the libpng structs on either
 * outcome.
 */
#include "platform/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    // A short write counts as a failure. png_error does not return: it jumps to the setjmp in
    // encode.
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
        png_error(png, "write failed");
    }
}

// Does nothing, but must be given: without it libpng would flush the device pointer as if it were
// a FILE.
void flushBytes(png_structp) {}

bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) return false;
        }
    }
    return true;
}

// libpng reports errors by longjmp back here: nothing in this function has a destructor, and nothing
// set before the jump point changes after it.
bool encode(png_structp png, png_infop info, QIODevice* device, const QImage& image, bool opaque,
            png_byte* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, device, writeBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        png_byte* out = row;
        for (int x = 0; x < image.width(); ++x) {
            // PNG stores colour not multiplied by alpha: red 64 at alpha 128 is written as about
            // 127. At alpha 255 both forms are equal, so opaque pictures skip the division.
            const QRgb p = opaque ? pixels[x] : qUnpremultiply(pixels[x]);
            *out++ = png_byte(qRed(p));
            *out++ = png_byte(qGreen(p));
            *out++ = png_byte(qBlue(p));
            if (!opaque) *out++ = png_byte(qAlpha(p));
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool PngWriter::write(const QImage& source, QIODevice& device) {
    if (source.isNull()) return false;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool opaque = isOpaque(image);
    // Allocated before the libpng structs, so a failed allocation leaves none of them behind.
    std::vector<png_byte> row(std::size_t(image.width()) * (opaque ? 3 : 4));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    const bool written = info != nullptr && encode(png, info, &device, image, opaque, row.data());
    png_destroy_write_struct(&png, &info);
    return written;
}
