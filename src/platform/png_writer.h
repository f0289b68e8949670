#pragma once

#include <QIODevice>
#include <QImage>

// Writes PNG files of board pictures. An opaque picture is written as RGB, any other as RGBA. Board
// pictures are mostly runs of one colour (backgrounds, strokes): rows filtered against the pixel on
// their left become runs of zeros, which run-length matching compresses at a fraction of the time
// that the default search over every filter and every match takes, in files no larger.
class PngWriter {
public:
    // False (nothing useful written) when the image is null or the device refuses the bytes.
    [[nodiscard]] static bool write(const QImage& image, QIODevice& device);
};
