#include "platform/wb_text_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Qt sums advances in 26.6 fixed point, which wraps past about 33 million pixels (a line of a
// million characters measures 0 or less). Long lines are measured in pieces and summed in double;
// a piece never ends inside a surrogate pair.
double lineWidth(const QFontMetricsF& fm, const QString& line) {
    constexpr qsizetype kPiece = 4096;
    if (line.size() <= kPiece) return fm.horizontalAdvance(line);
    double width = 0.0;
    for (qsizetype from = 0; from < line.size();) {
        qsizetype n = std::min(kPiece, line.size() - from);
        if (from + n < line.size() && line.at(from + n - 1).isHighSurrogate()) --n;
        width += fm.horizontalAdvance(line.mid(from, n));
        from += n;
    }
    return width;
}

// The glyph box of a line with its origin on the baseline, in the same pieces as lineWidth: each
// piece's box moved by the advance of the pieces before it.
std::optional<QRectF> lineInk(const QFontMetricsF& fm, const QString& line) {
    constexpr qsizetype kPiece = 4096;
    std::optional<QRectF> box;
    double x = 0.0;
    for (qsizetype from = 0; from < line.size();) {
        qsizetype n = std::min(kPiece, line.size() - from);
        if (from + n < line.size() && line.at(from + n - 1).isHighSurrogate()) --n;
        const QString piece = line.mid(from, n);
        const QRectF ink = fm.tightBoundingRect(piece).translated(x, 0.0);
        if (!ink.isNull()) box = box ? box->united(ink) : ink;
        x += fm.horizontalAdvance(piece);
        from += n;
    }
    return box;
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
    for (const QString& line : std::as_const(lines_)) widest = std::max(widest, lineWidth(fm, line));
    size_ = QSizeF(widest * scale_, lineStep_ * static_cast<double>(lines_.size()) * scale_);
}

std::optional<QRectF> WbTextLayout::inkBounds() const {
    if (pixelSize_ <= 0.0) return std::nullopt;
    const QFontMetricsF fm(font_);
    std::optional<QRectF> box;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isEmpty()) continue;
        const auto ink = lineInk(fm, lines_[i]);
        if (!ink) continue;
        const QRectF line = ink->translated(0.0, baseline_ + lineStep_ * static_cast<double>(i));
        box = box ? box->united(line) : line;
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
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isEmpty()) continue;
        painter.drawText(QPointF(0.0, baseline_ + lineStep_ * static_cast<double>(i)), lines_[i]);
    }
    painter.restore();
}
