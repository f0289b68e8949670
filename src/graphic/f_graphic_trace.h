#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <memory>
#include <optional>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/f_single_path_drawer.h"
#include "graphic/pen/pen.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"

// A freehand stroke (graphic type 1). Its stored pen points (relative units) are the truth: every
// paint resets the pen and replays them, so the stroke follows canvas-size changes.
class FGraphicTrace : public FGraphic, public FAutoUpdateColorInterface {
public:
    FGraphicTrace();
    ~FGraphicTrace() override;

    int alpha = 255;
    // Always set; a bezier pen until setPen.
    std::unique_ptr<Pen> pen;
    FSinglePathDrawer pathDrawer;
    QList<PenPoint> points;
    // The size as the user chose it, before the size ratio; fixed once positive.
    double basePenSize = -1;
    // The points with the transform applied (relative units), for the hit tests only.
    QList<PenPoint> transformedPoints;

    [[nodiscard]] int getType() const override { return 1; }

    void setPen(PenType kind);
    [[nodiscard]] bool hasBezierPen() const;
    void setPenSize(double size);
    void setPenColor(const QColor& color);
    [[nodiscard]] QColor getPenColor() const;
    void setCanvasSize(int width, int height) override;

    void addPoint(const PenPoint& p);
    DirtyRect moveTo(const PenPoint& p);
    // Finishes the live stroke, to the pointer-up point when there is one.
    void end(const std::optional<PenPoint>& p);
    void setPointList(const QList<PenPoint>& list);
    void setTransformedPointList();

    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) override;
    void transformEnd() override;
    [[nodiscard]] FGraphicPtr clone() override;
    [[nodiscard]] ordered_json getProps() const override;
    void modify(const ordered_json& props) override;
    void release() override;

    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

private:
    // transformedPoints from points through transformMatrix.
    void transformPoints();
    [[nodiscard]] QPointF transformedPixel(qsizetype i) const;
};

using FGraphicTracePtr = std::shared_ptr<FGraphicTrace>;
