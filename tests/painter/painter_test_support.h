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
#include "painter/custom_painter/empty_bg_drawable.h"
#include "support/box_graphic.h"
#include "support/fake_screen.h"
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

// A rig on a white page whose screen keeps its pixels between frames, and a second painter on the
// same pages whose full redraws that screen is compared with.
struct ComparedRig {
    explicit ComparedRig(QSizeF size) : size(size), rig(std::make_unique<PainterRig>(size)) {
        rig->screen.keepPixels = true;
        auto bg = std::make_shared<EmptyBgDrawable>();
        bg->bgColor = QColor(Qt::white);
        rig->page->setBackground(bg);
        referenceScreen.pageManager = rig->screen.pageManager;
        referenceScreen.canvasSize = size;
        reference.whiteboardStatus = &referenceScreen;
        reference.canvasSize = size;
    }
    ~ComparedRig() { rig.reset(); }
    ComparedRig(const ComparedRig&) = delete;
    ComparedRig& operator=(const ComparedRig&) = delete;

    QImage fullRedraw() {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        reference.getPainter(nullptr, true, false)->paint(p, size);
        p.end();
        return image;
    }

    QSizeF size;
    std::unique_ptr<PainterRig> rig;
    testsupport::FakeScreen referenceScreen;
    FWhiteBoardPainter reference;
};

// Pixels that differ between two pictures of one size.
inline int differingPixels(const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    }
    return differ;
}

}  // namespace paintertest
