#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "page/f_page.h"
#include "message/queue/f_simple_message_queue.h"
#include "page/f_page_manager.h"
#include "ui/f_redraw_task.h"
#include "ui/f_redraw_task_queue.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status_interface.h"

namespace paintertest {

// A filled rectangle in drawer pixels; `type` lets it stand for the eraser or trace graphics
// whose class selects a composition variant.
class BoxGraphic : public FGraphic {
public:
    BoxGraphic(QRectF r, QColor c, int t = FGraphicType::typeQuadrilateral) : rect(r), color(c), type(t) {}
    QRectF rect;
    QColor color;
    int type;
    int draws = 0;

    [[nodiscard]] int getType() const override { return type; }
    void onDraw(QPainter& canvas) override {
        ++draws;
        canvas.fillRect(rect, color);
    }
    [[nodiscard]] DirtyRect getBound() const override { return DirtyRect::fromRect(rect); }
};

inline std::shared_ptr<BoxGraphic> box(QRectF r, QColor c, int type = FGraphicType::typeQuadrilateral) {
    auto g = std::make_shared<BoxGraphic>(r, c, type);
    static int counter = 0;
    g->gid = QStringLiteral("box_%1").arg(++counter);
    return g;
}

// A screen state for tests: fixed canvas and window sizes, the redraw queue of the real screen,
// and a paint into an image on demand.
class TestScreen : public FWhiteBoardStatusInterface {
public:
    std::shared_ptr<FPageManager> pageManager;
    QSizeF canvasSize;
    QSizeF windowSize;
    FRedrawTaskQueue redraws;
    std::vector<FRedrawTask> tasks;  // every task posted, in order
    int redrawRequests = 0;
    int selectionStops = 0;
    int allTransforms = 0;
    // Like a widget's backing store: frames paint into one image that keeps its pixels, so a partial
    // repaint paints only its area.
    bool keepPixels = false;
    QImage kept;

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override { return pageManager; }
    [[nodiscard]] QSizeF getCanvasSize() const override { return canvasSize; }
    [[nodiscard]] QSizeF getWindowSize() const override {
        return windowSize.isEmpty() ? canvasSize : windowSize;
    }

    void postRepaint(FRedrawTask task) override {
        tasks.push_back(task);
        redraws.push(std::move(task));
    }
    void setupRedrawCallback() override {
        ++redrawRequests;
        redraws.requestFullRedraw();
    }
    void allTransformBySizeChange(const QString&) override { ++allTransforms; }
    void stopSelectionGestures() override { ++selectionStops; }
    void clearRepaintFields() override { redraws.onFramePainted(); }
    [[nodiscard]] bool keepsFramePixels() const override { return keepPixels; }

    // One frame: takes the next task when nothing else is pending, then paints.
    QImage frame(FWhiteBoardPainter& painter) {
        redraws.takeNext();
        QImage image(canvasSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        if (keepPixels && kept.size() == image.size()) {
            image = kept;
        } else {
            image.fill(Qt::transparent);
        }
        QPainter p(&image);
        painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)
            ->paint(p, canvasSize);
        p.end();
        if (keepPixels) kept = image;
        return image;
    }
};

// A painter bound to a TestScreen with one selected page, after its first (resize) paint.
struct PainterRig {
    TestScreen screen;
    FWhiteBoardPainter painter;
    FPagePtr page;

    explicit PainterRig(QSizeF size = QSizeF(200, 100)) {
        screen.canvasSize = size;
        screen.pageManager = std::make_shared<FPageManager>(1920, 1080);
        page = FPage::create();
        page->id = QStringLiteral("p_test");
        screen.pageManager->addPage(page);
        screen.pageManager->selectPage(0);
        page->setPainter(&painter);
        painter.setWhiteboardStatus(&screen);
        screen.redraws.requestResize();
        screen.frame(painter);
    }

    FGraphicManager& graphics() { return *page->graphicManager; }
    void add(const FGraphicPtr& g) { graphics().addGraphic(g); }
    // Runs every waiting drawer message now.
    void drain() { painter.messageQueue->drain(); }
    QImage frame() { return screen.frame(painter); }
    // A full redraw of the page as it stands, for comparison.
    QImage fullRedraw() {
        screen.redraws.requestFullRedraw();
        return screen.frame(painter);
    }
};

}  // namespace paintertest
