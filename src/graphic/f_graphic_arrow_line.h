#pragma once

#include <QColor>
#include <QPainterPath>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/line_type.h"
#include "graphic/segment_graphic.h"
#include "platform/wb_paint.h"

// A segment with one or two arrow heads whose kind is its lineType (graphic type 13).
class FGraphicArrowLine : public SegmentGraphic {
public:
    FGraphicArrowLine();

    LineType lineType = LineType::LINE;
    WbPaint linePaint;
    WbPaint headPaint;
    QPainterPath linePath;
    QPainterPath headPath;

    [[nodiscard]] int getType() const override { return FGraphicType::typeArrowLine; }

    void setStrokeSize(double size);
    [[nodiscard]] double getStrokeSize() const;
    void setStrokeColor(const QColor& color);
    [[nodiscard]] QColor getStrokeColor() const;
    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

    // i is 0 (start) or 1 (end), relative units; writes both points and transformedPoints.
    void setPathPoint(int i, QPointF p);
    void lineTo();
    [[nodiscard]] double getMinimumDrawableLength() const;

    void setSolidSingleArrow();
    void setSolidDoubleArrow();
    void setHollowSingleArrow();
    void setHollowDoubleArrow();
    // Appends an open V head with its tip at `to`.
    void drawOpenArrow(QPointF from, QPointF to, QPainterPath& target, double length);

    // Head factor by the shaft's pixel width: 3 up to 2, exactly 3 / 4 / 5 give 2.6 / 2.3 / 2.1,
    // any other width 2.
    [[nodiscard]] static double headFactor(double w);
    // k x w x sqrt(3).
    [[nodiscard]] static double headLength(double w);

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] ordered_json getProps() const override;
    void modify(const ordered_json& props) override;

private:
    struct Ends {
        QPointF s, e, u;
        double theta = 0;
        double len = 0;
    };
    [[nodiscard]] Ends pixelEnds() const;
    void makeSolidHeads();
};

using FGraphicArrowLinePtr = std::shared_ptr<FGraphicArrowLine>;
