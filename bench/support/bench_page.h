#pragma once

// One page builder for the painting benchmarks: pages of N finished 30-point freehand strokes on a
// 1280 x 720 canvas, painted through the real redraw-task queue into an image.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <utility>
#include <vector>

#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_type.h"
#include "page/f_page.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"

namespace bench {

inline constexpr QSizeF kCanvas(1280, 720);

// A finished 30-point freehand stroke 4 pixels wide, placed by `seed` (places repeat every 1,000).
[[nodiscard]] FGraphicTracePtr pageStroke(int seed, QSizeF canvas = kCanvas,
                                          PenType pen = PenType::NORMALPEN);

// A wavy stroke of `points` samples 20 ms apart across a 1600 x 900 canvas, built as a pen draws it
// (point by point, then ended), starting at sample `offset`.
[[nodiscard]] FGraphicTracePtr sampledTrace(PenType pen, int points, int offset = 0);

// The screen side: the real redraw-task queue, painting into an image. With `keepPixels` the image
// keeps its pixels between frames, as a widget's backing store does.
class BenchScreen : public WhiteboardScreenInterface {
public:
    std::shared_ptr<FPageManager> pageManager;
    RedrawTaskQueue redraws;
    QImage target{kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied};
    bool keepPixels = false;
    // When set, the area of every partial frame painted is appended to it.
    std::vector<DirtyRect>* areas = nullptr;

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override { return pageManager; }
    [[nodiscard]] QSizeF getCanvasSize() const override { return kCanvas; }
    [[nodiscard]] bool keepsFramePixels() const override { return keepPixels; }
    void postRepaint(RedrawTask task) override { redraws.push(std::move(task)); }
    void setupRedrawCallback() override { redraws.requestFullRedraw(); }
    void clearRepaintFields() override { redraws.onFramePainted(); }

    // Takes the next task and paints one frame.
    void frame(FWhiteBoardPainter& painter);
    // Paints frames until no task is left (at least one).
    void frames(FWhiteBoardPainter& painter);
};

// A selected page of `count` strokes with an empty background, fully redrawn once.
struct BenchPage {
    BenchScreen screen;
    FWhiteBoardPainter painter;
    FPagePtr page = FPage::create();
    std::vector<FGraphicTracePtr> strokes;

    explicit BenchPage(int count);
    ~BenchPage();
    BenchPage(const BenchPage&) = delete;
    BenchPage& operator=(const BenchPage&) = delete;

    // The drawer queue's pass.
    void drain();
    // The drawer queue's pass, then the frames of the tasks it posted.
    void show();
    // A full redraw of the page.
    void redrawAll();

    // What a partial repaint of `areas` cannot do without: the shown strokes with segments near
    // each area (`strokesNear`, found once), each painted through its own paint onto a canvas
    // clipped to the area (`paintAreas`, shown as they were when found), as the board paints them,
    // with no layers, lists or queries around it.
    struct AreaStrokes {
        QRectF clip;
        std::vector<FGraphicTrace*> strokes;
    };
    [[nodiscard]] std::vector<AreaStrokes> strokesNear(const std::vector<DirtyRect>& areas) const;
    static void paintAreas(QImage& image, const std::vector<AreaStrokes>& areas);
};

}  // namespace bench
