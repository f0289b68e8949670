#pragma once

#include <QStringList>
#include <QWidget>

class QCloseEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class FWhiteBoard;
class FWhiteBoardStatusState;

// The whiteboard screen: a black window with the canvas centred in it and the overlay layers
// above. It owns its state, which lives as long as the window.
class FWhiteboardStatus : public QWidget {
    Q_OBJECT

public:
    explicit FWhiteboardStatus(QStringList arguments, QWidget* parent = nullptr);
    ~FWhiteboardStatus() override;

    [[nodiscard]] FWhiteBoardStatusState& state() const { return *state_; }
    [[nodiscard]] FWhiteBoard* canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QStringList arguments;
    FWhiteBoardStatusState* state_;  // child QObject
    FWhiteBoard* canvas_;            // child widget
    bool closed = false;
};
