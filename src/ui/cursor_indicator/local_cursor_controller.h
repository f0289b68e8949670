#pragma once

#include <QObject>
#include <QPointF>

// The local laser: where the mouse is over the window, (0, 0) when it is not over the canvas.
class LocalCursorController : public QObject {
    Q_OBJECT

public:
    explicit LocalCursorController(QObject* parent = nullptr);

    [[nodiscard]] QPointF position() const { return position_; }

    void addPoint(QPointF point);
    void clear();
    void dispose();

signals:
    void positionChanged(QPointF position);

private:
    void setPosition(QPointF point);

    QPointF position_{0, 0};
    bool disposed_ = false;
};
