#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class CursorController;
class LocalCursorController;
class ScreenCursorState;

// The laser-dot layer of the screen: in laser mode the local dot under the mouse, otherwise the
// peer's dot where its records put it. It covers its parent (the window) and lets every pointer
// event through.
class CursorIndicator : public QWidget {
    Q_OBJECT

public:
    CursorIndicator(const ScreenCursorState& state, const LocalCursorController& local,
                    const CursorController& peer, QWidget* parent = nullptr);

    // Where the dot is drawn in window coordinates, or none. The local dot is 64 x 64 centred on
    // the mouse; the peer's is 64 s x 64 s, s the canvas's fit factor against the whiteboard,
    // centred on its canvas position plus the canvas offset.
    [[nodiscard]] static std::optional<QRectF> dotRect(bool laserMode, bool localVisible,
                                                       QPointF localPosition, bool peerVisible,
                                                       QPointF peerPosition);
    [[nodiscard]] std::optional<QRectF> currentDotRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keeps the layer over the whole parent.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ScreenCursorState& state_;
    const LocalCursorController& local_;
    const CursorController& peer_;
    QImage dot_;
};
