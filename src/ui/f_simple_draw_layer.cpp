#include "ui/f_simple_draw_layer.h"

#include <algorithm>
#include <cmath>

FSimpleDrawLayer::FSimpleDrawLayer(double w, double h, double devicePixelRatio)
    : width(w), height(h), dpr(devicePixelRatio > 0 ? devicePixelRatio : 1.0) {}

// The recording in progress ends before its image goes.
FSimpleDrawLayer::~FSimpleDrawLayer() { canvas.reset(); }

QSize FSimpleDrawLayer::pixelSize() const {
    const auto pixels = [this](double logical) {
        const double v = std::ceil(logical * dpr);
        return std::isfinite(v) ? std::max(1, static_cast<int>(std::min(v, 32767.0))) : 1;
    };
    return {pixels(width), pixels(height)};
}

bool FSimpleDrawLayer::holdsPicture() const {
    return (hasPicture || canvas) && picture.size() == pixelSize();
}

void FSimpleDrawLayer::ensureImage() {
    const QSize wanted = pixelSize();
    if (picture.size() != wanted) {
        picture = QImage(wanted, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        hasPicture = false;
    }
}

QPainter& FSimpleDrawLayer::getCanvas(bool shouldAddRecord) {
    // A recording still open is completed, not dropped: the entering draw leaves the content open
    // for its first read, and a drawer recording a finished graphic before that read must add to
    // it rather than start from nothing.
    if (canvas) {
        canvas.reset();
        hasPicture = true;
    }
    ensureImage();
    if (!shouldAddRecord || !hasPicture) {
        picture.fill(Qt::transparent);
        hasPicture = false;
    }
    canvas = std::make_unique<QPainter>(&picture);
    canvas->setRenderHint(QPainter::Antialiasing);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform);
    return *canvas;
}

const QImage& FSimpleDrawLayer::getImage() {
    if (!canvas && !hasPicture) getCanvas(true);
    canvas.reset();
    hasPicture = true;
    return picture;
}

void FSimpleDrawLayer::resizeLayer(double w, double h) {
    width = w;
    height = h;
}

bool FSimpleDrawLayer::sameGeometry(double w, double h, double devicePixelRatio) const {
    return w == width && h == height && devicePixelRatio == dpr;
}
