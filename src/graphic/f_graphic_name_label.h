#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "platform/wb_text_layout.h"

class FGraphicManager;
class FPage;
class FGraphicNameLabel;
using FGraphicNameLabelPtr = std::shared_ptr<FGraphicNameLabel>;

// The coloured tag with the author's nickname that floats at a graphic while it is being drawn
// (graphic type 42, kind 3). Geometry is in drawer pixels: `anchor` is the tag's bottom-right
// corner, and the tag is kept inside `screenRect` whenever it is measured.
class FGraphicNameLabel : public FGraphic {
public:
    static constexpr int kMaxNameLength = 16;
    static constexpr double kFontPixelSize = 12.0;
    static constexpr double kMarginX = 16.0;
    static constexpr double kMarginY = 5.0;
    static constexpr double kCornerRadius = 4.0;

    FGraphicNameLabel();

    QString name = QStringLiteral("unknown");
    QColor labelColor = QColor(0, 0, 0);
    // Measuring fits the tag into the screen and the anchor keeps that fit, so a later measure (from
    // any caller, a const query) finds the same place.
    mutable QPointF anchor{0.0, 0.0};
    bool isDrawn = false;  // painted at least once: only painted labels expire
    qint64 ts = 0;         // ms of the last show or refresh
    std::optional<QRectF> screenRect;

    // A hidden label for the user's drawing at `start` (relative units), already filed in the
    // page's graphic manager; none for history/cache users, while the user's label slot is
    // throttled, or without a page or graphic manager.
    [[nodiscard]] static FGraphicNameLabelPtr initialNameLabel(QPointF start,
                                                               const std::shared_ptr<FUserInfo>& user,
                                                               const std::shared_ptr<FPage>& page);
    // Union of the bounds of the visible labels of the manager; none when none is visible.
    [[nodiscard]] static std::optional<DirtyRect> visibleLabelsBound(const FGraphicManager& manager);
    // The name as shown: its first 16 UTF-16 units, one fewer when the cut would split a
    // surrogate pair (half an emoji would paint as a broken glyph).
    [[nodiscard]] static QString cutName(const QString& name);

    [[nodiscard]] int getType() const override { return FGraphicType::typeNameLabel; }

    // "color" (colour text), "name" (any value, its text form), "start" (a relative point as
    // {"x", "y"} or [x, y]) and "ts" (integer); validated before anything is applied.
    void modify(const ordered_json& props) override;
    // anchor = (x x drawerWidth, y x drawerHeight).
    void setPosition(double x, double y);
    // Visible, with ts = now.
    void show();

    // The anchor keeps its place on the canvas and the screen becomes the new canvas.
    void fitToCanvas(QSizeF from, QSizeF to) override;
    // The tag rectangle fitted into screenRect; fitting moves `anchor` with it.
    [[nodiscard]] DirtyRect getBound() const override;
    void onDraw(QPainter& canvas) override;
    // A paint lays the label out again.
    [[nodiscard]] bool paintsReadOnly() const override { return false; }
    // Painted whatever the visibility.
    void snapShot(QPainter& canvas) override;

private:
    [[nodiscard]] QRectF unfittedRect() const;
    // The name laid out, made again only when the name changed: every frame and every stroke end
    // measures the visible labels.
    [[nodiscard]] const WbTextLayout& layout() const;
    mutable std::optional<WbTextLayout> laidOut;
    mutable QString laidOutName;
};
