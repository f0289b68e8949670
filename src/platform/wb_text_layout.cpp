#include "platform/wb_text_layout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Qt sums advances in 26.6 fixed point, which wraps past about 33 million pixels (a line of a
// million characters measures 0 or less). Long lines are measured and painted in pieces placed by
// the sum of the advances before them, in double; a piece never ends inside a surrogate pair.
constexpr qsizetype kPiece = 4096;

qsizetype pieceLength(const QString& line, qsizetype from) {
    qsizetype n = std::min(kPiece, line.size() - from);
    if (from + n < line.size() && line.at(from + n - 1).isHighSurrogate()) --n;
    return n;
}

// The part of the painter's coordinates, as they stand, that can reach its device (within its
// clip); none when that cannot be told, and then everything is painted. Generous: the device
// rectangle is taken at its pixel ratio whether its metrics are in pixels or not.
std::optional<QRectF> reachedArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (device == nullptr) return std::nullopt;
    const double ratio = std::max(1.0, device->devicePixelRatio());
    QRectF area(0.0, 0.0, device->width() * ratio, device->height() * ratio);
    if (area.isEmpty()) return std::nullopt;
    const QTransform toDevice = painter.deviceTransform();
    if (painter.hasClipping()) area &= toDevice.mapRect(painter.clipBoundingRect());
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    if (!invertible) return std::nullopt;
    return back.mapRect(area);
}

}  // namespace

WbTextLayout::WbTextLayout(const QString& text, double pixelSize, const QStringList& families,
                           std::optional<double> lineHeightFactor) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = normalized.split(QLatin1Char('\n'));
    if (!std::isfinite(pixelSize) || pixelSize <= 0.0) return;
    pixelSize_ = std::min(pixelSize, kMaxPixelSize);

    const int wholePx = std::max(1, static_cast<int>(std::lround(pixelSize_)));
    scale_ = pixelSize_ / wholePx;
    if (!families.isEmpty()) font_.setFamilies(families);
    font_.setPixelSize(wholePx);
    font_.setWeight(QFont::Normal);
    font_.setItalic(false);
    font_.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    font_.setWordSpacing(0.0);
    font_.setHintingPreference(QFont::PreferNoHinting);
    font_.setKerning(true);

    const QFontMetricsF fm(font_);
    const double ascent = fm.ascent();
    const double descent = fm.descent();
    const double natural = ascent + descent;
    if (lineHeightFactor && std::isfinite(*lineHeightFactor) && *lineHeightFactor > 0.0) {
        // A line box shorter than the font: the glyphs sit in it in the font's own proportion.
        lineStep_ = wholePx * *lineHeightFactor;
        baseline_ = natural > 0.0 ? lineStep_ * ascent / natural : lineStep_;
    } else {
        lineStep_ = natural;
        baseline_ = ascent;
    }

    double widest = 0.0;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        double x = 0.0;
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype n = pieceLength(line, from);
            const double advance = fm.horizontalAdvance(n == line.size() ? line : line.mid(from, n));
            pieces_.push_back(Piece{i, from, n, x, advance});
            x += advance;
            from += n;
        }
        widest = std::max(widest, x);
    }
    size_ = QSizeF(widest * scale_, lineStep_ * static_cast<double>(lines_.size()) * scale_);
}

QString WbTextLayout::textOf(const Piece& piece) const {
    const QString& line = lines_[piece.line];
    return piece.length == line.size() ? line : line.mid(piece.from, piece.length);
}

std::optional<QRectF> WbTextLayout::inkBounds() const {
    if (pixelSize_ <= 0.0) return std::nullopt;
    const QFontMetricsF fm(font_);
    std::optional<QRectF> box;
    for (const Piece& piece : pieces_) {
        const QRectF ink = fm.tightBoundingRect(textOf(piece));
        if (ink.isNull()) continue;
        const QRectF placed = ink.translated(piece.x, baseline_ + lineStep_ * static_cast<double>(piece.line));
        box = box ? box->united(placed) : placed;
    }
    if (!box) return std::nullopt;
    return QRectF(box->topLeft() * scale_, box->bottomRight() * scale_);
}

void WbTextLayout::paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const {
    if (pixelSize_ <= 0.0) return;
    painter.save();
    painter.translate(topLeft);
    painter.scale(scale_, scale_);
    painter.setFont(font_);
    painter.setPen(QPen(color));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the pieces that can reach the device are shaped: a long text mostly off the canvas, or
    // cut into the bands of a full redraw, costs what is shown. Glyphs reach past their piece's
    // box (accents, descenders, overhangs), never by two line heights.
    const std::optional<QRectF> area = reachedArea(painter);
    const double margin = 2.0 * std::max(lineStep_, static_cast<double>(font_.pixelSize()));
    for (const Piece& piece : pieces_) {
        const double top = lineStep_ * static_cast<double>(piece.line);
        if (area && (top + lineStep_ + margin < area->top() || top - margin > area->bottom() ||
                     piece.x + piece.advance + margin < area->left() || piece.x - margin > area->right())) {
            continue;
        }
        painter.drawText(QPointF(piece.x, baseline_ + top), textOf(piece));
    }
    painter.restore();
}
