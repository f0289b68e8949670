#include "ui/cursor_indicator/cursor_registry.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>

CursorRegistry& CursorRegistry::instance() {
    static CursorRegistry registry;
    return registry;
}

QString CursorRegistry::registerCursor(const QString& name, const QByteArray& bgra, int w, int h, double hotX,
                                       double hotY, double devicePixelRatio) {
    if (w <= 0 || h <= 0 || bgra.size() != qsizetype(w) * h * 4) return {};
    // Format_ARGB32 is stored as B, G, R, A bytes on little-endian machines; build it pixel by pixel
    // so the byte order holds on any machine.
    QImage image(w, h, QImage::Format_ARGB32);
    const auto* src = reinterpret_cast<const uchar*>(bgra.constData());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uchar* p = src + (qsizetype(y) * w + x) * 4;
            line[x] = qRgba(p[2], p[1], p[0], p[3]);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    pixmap.setDevicePixelRatio(dpr);
    // Window systems refuse a hot spot outside the picture (the right and bottom hot spots lie on
    // the edge): keep it on the last pixel. Qt takes it in logical pixels.
    const int hx = int(std::clamp(std::floor(hotX), 0.0, double(w - 1)) / dpr);
    const int hy = int(std::clamp(std::floor(hotY), 0.0, double(h - 1)) / dpr);
    cursors_.insert(name, QCursor(pixmap, hx, hy));
    return name;
}

void CursorRegistry::registerSystemCursor(const QString& name, Qt::CursorShape shape) {
    cursors_.insert(name, QCursor(shape));
}

bool CursorRegistry::contains(const QString& name) const { return cursors_.contains(name); }

QCursor CursorRegistry::cursor(const QString& name) const {
    const auto it = cursors_.constFind(name);
    return it == cursors_.constEnd() ? QCursor(Qt::ArrowCursor) : *it;
}

void CursorRegistry::resetForTest() { cursors_.clear(); }
