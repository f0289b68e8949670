#pragma once

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/dirty_rect.h"
#include "ui/f_drawer_type.h"
#include "ui/f_redraw_model.h"
#include "ui/repaint_task_sink.h"

class FGraphic;
class FPage;
class FPageManager;

// What the painter and its drawers need of the whiteboard screen state: the page manager holding
// the page on screen, the canvas size, the repaint requests (its RepaintTaskSink side), and the
// clearing of the screen's repaint fields after each paint. The screen state implements it; tests
// provide small implementations. Beyond the page manager, what a screen leaves out does nothing.
class WhiteboardScreenInterface : public RepaintTaskSink {
public:
    virtual ~WhiteboardScreenInterface() = default;

    // The page manager on screen, or none.
    [[nodiscard]] virtual std::shared_ptr<FPageManager> getPageManager() const = 0;
    // The fitted canvas size (zero before the first layout).
    [[nodiscard]] virtual QSizeF getCanvasSize() const { return QSizeF(0, 0); }
    // The logical size of the window that the canvas is centred in.
    [[nodiscard]] virtual QSizeF getWindowSize() const { return getCanvasSize(); }
    [[nodiscard]] virtual double getDevicePixelRatio() const { return 1.0; }

    // On an infinite board, every graphic follows a new canvas size.
    virtual void allTransformBySizeChange(const QString& logText) {}
    // Every gesture dispatcher whose active gesture is the selection stops it (the frame would be
    // left at the old size otherwise).
    virtual void stopSelectionGestures() {}
    // After each paint: the screen's redraw model, full-redraw and resize flags are done with.
    virtual void clearRepaintFields() {}
    // Whether the canvas keeps the pixels of the previous frame outside the area a frame repaints
    // (a backing store updated by area). Then a partial repaint paints only its model's area.
    [[nodiscard]] virtual bool keepsFramePixels() const { return false; }
};
