#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>

#include "graphic/f_graphic.h"
#include "gesture/select_type.h"
#include "platform/wb_paint.h"

class QPainter;

// The frame around a lasso selection: a dashed outline, eight handles and a rotation knob.
// Its geometry is kept in drawer pixels and moved by the frame itself as the selection is
// transformed; it has no record form.
class FGraphicSelected : public FGraphic {
public:
    // Ten numbers: TL x, y; TR x, y; BR x, y; BL x, y; knob x, y.
    using FrameArray = std::array<double, 10>;

    FGraphicSelected();

    [[nodiscard]] int getType() const override;

    void setCircleRadius();
    void setSelectedRect(const DirtyRect& rect);
    void setRotationHandleBitmap(const QImage& bitmap, int size);

    [[nodiscard]] int checkTransformState(const QPointF& p) const;
    [[nodiscard]] std::optional<QPointF> getCornerPoint(int i) const;
    [[nodiscard]] double getWidth() const;
    [[nodiscard]] double getHeight() const;

    void beginRotate();
    void endRotate();
    void clearMatrix();

    void transformEnd() override;
    void transformPoint(const glm::dmat4& matrix);
    static void mapPoints(FrameArray& points, const glm::dmat4& matrix);

    void calculateRotationHandlePosition();
    void updateTransformedRotationHandle();

    void draw(QPainter& canvas) override;
    void onDraw(QPainter& canvas) override;
    // A paint rebuilds the frame from the corners.
    [[nodiscard]] bool paintsReadOnly() const override { return false; }
    void onEndDraw(QPainter& canvas);
    void setdashedRect();
    void _drawDashedPath(QPainter& canvas, const QPainterPath& path, const WbPaint& paint) const;
    void drawHandle(QPainter& canvas, const WbPaint& paint, double x, double y) const;
    void drawCornerCircles(QPainter& canvas);
    void drawEdgeMidpointCircles(QPainter& canvas);
    void drawRotationHandle(QPainter& canvas);

    // What the frame paints: its corners and its knob, as held and where the next paint puts it.
    [[nodiscard]] DirtyRect getBound() const override;
    // The corners and the knob as held, with the handles' margin: what the selection's toolbar and
    // colour panel are placed against.
    [[nodiscard]] DirtyRect layoutBound() const;

    // Distance setting of the knob from the top edge, shared by every frame; the selection
    // gesture sets it (30) before it lays a frame out.
    static double circleLength;

    WbPaint framePaint;
    WbPaint bitmapPaint;
    WbPaint handlePaint;
    FrameArray framePoints{};
    FrameArray layoutFramePoints{};
    FrameArray transformedFramePoints{};
    QPainterPath dashedFramePath;
    QPainterPath frameAreaPath;
    double circleRadius = 12;
    QImage rotationHandleBitmap;
    int rotationHandleSize = 0;
    bool isRotating = false;
    SelectType selectType = SelectType::normal;

private:
    [[nodiscard]] bool hasKnobPicture() const;
    // How far the handles reach past the points they sit on.
    [[nodiscard]] double handleMargin() const;
    static void knobOf(FrameArray& points);
    static void rebuildPath(QPainterPath& path, const FrameArray& points);
};

using FGraphicSelectedPtr = std::shared_ptr<FGraphicSelected>;
