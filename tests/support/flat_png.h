#pragma once

#include <QByteArray>

namespace testsupport {

// A PNG of width x height pixels of one colour (white, one bit a pixel): a few hundred bytes a
// megapixel, so a picture that would take gigabytes and seconds to decode is a small file.
[[nodiscard]] QByteArray flatPng(int width, int height);

}  // namespace testsupport
