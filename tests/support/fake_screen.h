#pragma once

#include <QImage>
#include <QSizeF>
#include <memory>
#include <vector>

#include "page/f_page_manager.h"
#include "ui/redraw_task.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"

class FWhiteBoardPainter;

namespace testsupport {

// The screen state as the painter and its drawers see it, for tests: fixed canvas and window sizes,
// every request the board makes of it recorded in order, the real screen's redraw queue fed with
// the repaint requests, and a frame painted into an image on demand. With no page manager it is a
// screen with nothing on it.
class FakeScreen : public WhiteboardScreenInterface {
public:
    std::shared_ptr<FPageManager> pageManager;
    QSizeF canvasSize{0, 0};
    QSizeF windowSize;  // the canvas size while empty
    RedrawTaskQueue redraws;
    std::vector<RedrawTask> tasks;  // every partial repaint posted, in order
    int redrawRequests = 0;
    int selectionStops = 0;
    int allTransforms = 0;
    // Like a widget's backing store: frames paint into one image that keeps its pixels, so a partial
    // repaint paints only its area.
    bool keepPixels = false;
    QImage kept;

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override { return pageManager; }
    [[nodiscard]] QSizeF getCanvasSize() const override { return canvasSize; }
    [[nodiscard]] QSizeF getWindowSize() const override;
    void postRepaint(RedrawTask task) override;
    void setupRedrawCallback() override;
    void allTransformBySizeChange(const QString&) override { ++allTransforms; }
    void stopSelectionGestures() override { ++selectionStops; }
    void clearRepaintFields() override { redraws.onFramePainted(); }
    [[nodiscard]] bool keepsFramePixels() const override { return keepPixels; }

    // Repaint requests of either kind (partial and full).
    [[nodiscard]] int requests() const { return static_cast<int>(tasks.size()) + redrawRequests; }

    // One frame: takes the next task when nothing else is pending, then paints.
    QImage frame(FWhiteBoardPainter& painter);
};

}  // namespace testsupport
