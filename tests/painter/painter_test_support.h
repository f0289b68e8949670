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
#include "support/box_graphic.h"
#include "support/test_board.h"
#include "ui/f_whiteboard_painter.h"

namespace paintertest {

using testsupport::box;
using testsupport::BoxGraphic;

// A painter bound to a fake screen with one selected page, after its first (resize) paint.
struct PainterRig : testsupport::TestBoard {
    explicit PainterRig(QSizeF size = QSizeF(200, 100))
        : TestBoard(testsupport::BoardBuilder().pageId(QStringLiteral("p_test")).paintedCanvas(size)) {}

    FGraphicManager& graphics() { return *page->graphicManager; }
    void add(const FGraphicPtr& g) { graphics().addGraphic(g); }
    QImage frame() { return screen.frame(painter); }
    // Frames painted until nothing is posted, queued or asked for; the last one.
    QImage settle() {
        QImage image;
        for (int guard = 0; guard < 1000; ++guard) {
            drain();
            if (painter.messageQueue->queue.empty() && screen.redraws.size() == 0 &&
                !screen.redraws.shouldRedraw && !screen.redraws.shouldResize && !image.isNull()) {
                break;
            }
            image = frame();
        }
        return image;
    }
    // A full redraw of the page as it stands, for comparison.
    QImage fullRedraw() {
        screen.redraws.requestFullRedraw();
        return screen.frame(painter);
    }
};

}  // namespace paintertest
