/*
 * Declares a segment that adds a stroke paint and a cached pixel path to the end points of its
 * base class.
 */
#pragma once

#include <QColor>
#include <QPainterPath>
#include <memory>

#include "graphic/f_graphic_type.h"
#include "graphic/segment_graphic.h"
#include "platform/wb_paint.h"

// A straight segment (graphic type 9).
class FGraphicLine : public SegmentGraphic {
public:
    FGraphicLine();

    // Its strokeWidth is already multiplied by the size ratio, and prepareToPaint overwrites its
    // colour's alpha.
    WbPaint strokePaint;
    // In pixels and untransformed; stale after a change of points or canvas size until lineTo
    // runs.
    QPainterPath path;

    [[nodiscard]] int getType() const override { return FGraphicType::typeLine; }

    void setStrokeSize(double size);
    [[nodiscard]] double getStrokeSize() const;
    void setStrokeColor(const QColor& color);
    [[nodiscard]] QColor getStrokeColor() const;
    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

    void lineTo();

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] ordered_json getProps() const override;
    void modify(const ordered_json& props) override;
};

using FGraphicLinePtr = std::shared_ptr<FGraphicLine>;
