// What a picture from outside costs the thread that takes it: decoding one at the pixel limit
// (2048 x 2048) from PNG and JPEG, photo-like (a gradient with noise) and flat, and refusing one
// above it by its header (a 30000 x 30000 picture of one colour, a few hundred KB; the host's
// 5600 x 5600 snapshot background). A picture background decodes beside the GUI thread; the export
// and the host's snapshot background decode on it, so the figure at the limit is what they block.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <string>

#include "platform/picture_reader.h"
#include "support/flat_png.h"

namespace {

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage photoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 255 / width) ^ int(random.bounded(16)), y * 255 / height, (x + y) & 255);
    }
    return image;
}

void BM_PictureRead(benchmark::State& state, QByteArray bytes) {
    QString error;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = PictureReader::read(reader, &error);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    if (!error.isEmpty()) state.SetLabel(error.toStdString());
}

// The host's bgImg as the snapshot takes it: the base64 text decoded, then the picture's header read.
void BM_Base64Picture(benchmark::State& state, QByteArray text) {
    QString error;
    for (auto _ : state) {
        const auto bytes = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        QByteArray decoded = bytes ? *bytes : QByteArray();
        QBuffer buffer(&decoded);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        error = PictureReader::refusal(reader);
        benchmark::DoNotOptimize(error);
    }
    state.counters["text_MB"] = double(text.size()) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int side = 2048;
    const QImage photo = photoLike(side, side);
    QImage flat(side, side, QImage::Format_RGB32);
    flat.fill(Qt::white);
    const std::pair<const char*, QByteArray> inputs[] = {
        {"BM_PictureRead/limit_png_photo", encode(photo, "PNG")},
        {"BM_PictureRead/limit_png_flat", encode(flat, "PNG")},
        {"BM_PictureRead/limit_jpeg_photo", encode(photo, "JPEG")},
        {"BM_PictureRead/refused_30000x30000_png", testsupport::flatPng(30000, 30000)},
        {"BM_PictureRead/refused_5600x5600_png", testsupport::flatPng(5600, 5600)},
    };
    for (const auto& [name, bytes] : inputs) {
        benchmark::RegisterBenchmark(name, BM_PictureRead, bytes)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    // Past a picture's header, bytes the decoder never reads: only the text's length costs.
    for (const int mib : {16, 24, 64}) {
        QByteArray padded = testsupport::flatPng(5600, 5600);
        padded.append(QByteArray(mib * 3 / 4 * (1 << 20) - padded.size(), '\0'));
        benchmark::RegisterBenchmark(("BM_Base64Picture/" + std::to_string(mib) + "MiB_text").c_str(),
                                     BM_Base64Picture, padded.toBase64())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
