#pragma once

#include <QWidget>

class QEvent;
class QPaintEvent;
class FWhiteBoardStatusState;

// The canvas: a widget of the fitted canvas size whose paint event runs the painter's paint for
// the screen state's repaint fields, and whose mouse, tablet and touch events become pointer events
// for the state's routing (in window coordinates).
class FWhiteBoard : public QWidget {
    Q_OBJECT

public:
    FWhiteBoard(FWhiteBoardStatusState* state, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FWhiteBoardStatusState* state;  // owned by the screen widget, which owns this canvas too
};
