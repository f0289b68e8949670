#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QMouseEvent;
class QPaintEvent;

// A colour picker of a hue/saturation wheel above a value bar, without opacity, labels or text
// field. Dragging in either part reports every colour reached through colorChanged.
class HueValuePicker : public QWidget {
    Q_OBJECT

public:
    explicit HueValuePicker(int width, QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const;
    // Shows the colour without reporting it.
    void setColor(const QColor& color);

    // The colour at a point of the wheel (the current value kept); none outside it.
    [[nodiscard]] std::optional<QColor> colorAtWheel(const QPointF& point) const;
    [[nodiscard]] QRectF wheelRect() const;
    [[nodiscard]] QRectF valueBarRect() const;

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, wheel, value };
    void pick(const QPointF& point);

    double hue = 0.0;         // 0 .. 1
    double saturation = 0.0;  // 0 .. 1
    double value = 1.0;       // 0 .. 1
    Drag drag = Drag::none;
};
