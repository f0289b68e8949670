#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <memory>
#include <optional>
#include <vector>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "graphic/f_single_path_drawer.h"
#include "graphic/pen/pen.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_point_list.h"
#include "graphic/pen/pen_type.h"

// A freehand stroke (graphic type 1). Its stored pen points (relative units) are the truth: a paint
// replays them through the pen, piece by piece, so the stroke follows canvas-size changes and no
// path of the whole stroke outlives the paint (a path costs several times the points it comes from).
class FGraphicTrace : public FGraphic, public FAutoUpdateColorInterface {
public:
    FGraphicTrace();
    ~FGraphicTrace() override;

    int alpha = 255;
    // Always set; a bezier pen until setPen.
    std::unique_ptr<Pen> pen;
    FSinglePathDrawer pathDrawer;
    PenPointList points;
    // The size as the user chose it, before the size ratio; fixed once positive.
    double basePenSize = -1;

    // Points per piece when painting a long stroke.
    static constexpr qsizetype kPaintChunk = 256;

    [[nodiscard]] int getType() const override { return FGraphicType::typeTrace; }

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
    void setPointList(const PenPointList& list);
    void setPointList(const QList<PenPoint>& list) { setPointList(PenPointList(list)); }
    // The hit-test points become the points themselves (no baked transform).
    void setTransformedPointList();
    // Point i with the transform baked by the last transformEnd (relative units), for hit tests.
    [[nodiscard]] QPointF transformedPoint(qsizetype i) const;
    [[nodiscard]] std::vector<QPointF> transformedPointList() const;
    // Heap bytes held by the stroke's points and paths.
    [[nodiscard]] std::size_t bytesHeld() const;

    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;
    void transformEnd() override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] ordered_json getProps() const override;
    void modify(const ordered_json& props) override;
    void release() override;

    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

private:
    // Bakes transformMatrix for the hit tests.
    void transformPoints();
    [[nodiscard]] QPointF transformedPixel(qsizetype i) const;
    // Feeds points [from, to) to the pen (the first one starts it).
    void replay(qsizetype from, qsizetype to);
    // The whole stroke's box from the pen's path, or from the last piecewise paint.
    [[nodiscard]] QRectF pathBox() const;

    // Hit tests map the points through the matrix of the last transformEnd, at the canvas size it was
    // baked with: one matrix instead of a second copy of every point (held apart: most strokes are
    // never moved, and a matrix is 128 bytes).
    std::unique_ptr<glm::dmat4> bakedMatrix;
    QSizeF bakedSize;
    // The box of the stroke as last painted piece by piece (the pen's path then holds one piece);
    // none while the pen's path is the whole stroke.
    std::optional<QRectF> paintedBox;
};

using FGraphicTracePtr = std::shared_ptr<FGraphicTrace>;
