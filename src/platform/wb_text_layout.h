#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Lays out a block of text left to right with no width limit (lines end only at line breaks) at
// a fractional pixel size, and paints it exactly where it measured it: the text graphic and the
// name labels measure and paint through this one class so that bounds and pixels agree.
//
// The font is set at the nearest whole pixel size with hinting off and the painter is scaled by
// the small remainder, so metrics grow linearly with the size. With a line height factor each
// line is exactly factor x size high (the text graphic's style); without one the font's own
// ascent + descent is used (the name label).
class WbTextLayout {
public:
    // Sizes above this are refused (treated as this size): a huge glyph raster freezes painting.
    static constexpr double kMaxPixelSize = 4096.0;

    WbTextLayout(const QString& text, double pixelSize, const QStringList& families = {},
                 std::optional<double> lineHeightFactor = std::nullopt);

    // Width of the widest line and height of all lines; (0, 0) for a size that is not positive.
    [[nodiscard]] QSizeF size() const { return size_; }
    [[nodiscard]] double width() const { return size_.width(); }
    [[nodiscard]] double height() const { return size_.height(); }
    [[nodiscard]] double pixelSize() const { return pixelSize_; }
    [[nodiscard]] int lineCount() const { return static_cast<int>(lines_.size()); }
    [[nodiscard]] const QFont& font() const { return font_; }

    // The box the painted glyphs cover, top-left corner at (0, 0) as for paint; none when nothing
    // is painted. It reaches past size(): a line box shorter than the font leaves accents and
    // descenders above and below it, and glyphs overhang their advances. Shapes the lines again, so
    // it is measured only where a bound needs it.
    [[nodiscard]] std::optional<QRectF> inkBounds() const;

    // Paints the text with its top-left corner at `topLeft`; nothing for a non-positive size. Only
    // the pieces of lines that can reach the painter's device (within its clip) are drawn. Reads
    // the layout only, so painting threads may share one.
    void paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

private:
    // A line is measured and painted in pieces of a few thousand characters (one for most lines),
    // each placed at the sum of the advances before it; in font units.
    struct Piece {
        qsizetype line;
        qsizetype from;
        qsizetype length;
        double x;
        double advance;
    };
    [[nodiscard]] QString textOf(const Piece& piece) const;

    QStringList lines_;
    std::vector<Piece> pieces_;
    double pixelSize_ = 0.0;
    QFont font_;
    double scale_ = 1.0;        // painter scale from the font's whole pixel size to pixelSize_
    double lineStep_ = 0.0;     // line height in font units (before scale_)
    double baseline_ = 0.0;     // first baseline below the top, in font units
    QSizeF size_{0.0, 0.0};
};
