#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "page/f_page.h"
#include "support/test_board.h"
#include "ui/f_whiteboard_painter.h"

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

// A painter bound to a fake screen with one selected page, after its first (resize) paint.
struct PainterRig : testsupport::TestBoard {
    explicit PainterRig(QSizeF size = QSizeF(200, 100))
        : TestBoard(testsupport::BoardBuilder().pageId(QStringLiteral("p_test")).paintedCanvas(size)) {}

    FGraphicManager& graphics() { return *page->graphicManager; }
    void add(const FGraphicPtr& g) { graphics().addGraphic(g); }
    QImage frame() { return screen.frame(painter); }
    // A full redraw of the page as it stands, for comparison.
    QImage fullRedraw() {
        screen.redraws.requestFullRedraw();
        return screen.frame(painter);
    }
};

}  // namespace paintertest
