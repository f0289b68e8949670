#pragma once

#include <QPointF>
#include <QtGlobal>

// One pointer event as the gestures read it. The screen fills it from Qt's mouse, tablet and
// touch events; tests build it directly.
struct PointerEvent {
    enum class Kind { down, move, up, cancel };
    enum class Device { mouse, touch, stylus, invertedStylus, unknown };

    Kind kind = Kind::down;
    // Window coordinates, logical pixels.
    QPointF position;
    int pointer = 0;
    // Milliseconds since an arbitrary start, increasing per pointer.
    qint64 timeStamp = 0;
    double pressure = 1.0;
    Device device = Device::mouse;

    [[nodiscard]] bool isDown() const { return kind == Kind::down; }
    [[nodiscard]] bool isMove() const { return kind == Kind::move; }
    // A cancel ends the gesture like an up at the pointer's last position.
    [[nodiscard]] bool isUp() const { return kind == Kind::up || kind == Kind::cancel; }
    [[nodiscard]] bool isStylus() const { return device == Device::stylus || device == Device::invertedStylus; }
};
