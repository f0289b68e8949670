#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>
#include <functional>
#include <optional>

class HueValuePicker;

// The colour wheel of a selection. Every colour reached while dragging is shown at once; the
// change command (a preview that recolours the page) runs at most about 30 times a second, and
// always with the last colour reached.
class ToolbarColorWheel : public QFrame {
    Q_OBJECT

public:
    static constexpr int kPickerWidth = 150;
    static constexpr int kMinPreviewIntervalMs = 33;

    ToolbarColorWheel(std::function<void(const QColor&)> onColorChanged, std::optional<QColor> color,
                      QWidget* parent = nullptr);

    // Rebuilt with a new colour: the wheel takes it when it differs from the previous one.
    void setInputColor(std::optional<QColor> color);
    [[nodiscard]] QColor currentColor() const { return _currentColor; }
    [[nodiscard]] HueValuePicker* picker() const { return picker_; }

    void _notifyColorChange(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void deliver();

    std::function<void(const QColor&)> onColorChanged;
    std::optional<QColor> inputColor;
    // _ToolbarColorWheelState
    QColor _currentColor;
    HueValuePicker* picker_;
    QElapsedTimer sinceDelivery;
    QTimer trailing;
    std::optional<QColor> undelivered;
};
