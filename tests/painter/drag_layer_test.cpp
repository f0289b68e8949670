#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "action/f_action_app_generator.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_type.h"
#include "gesture/transform_type.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_trace.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "compared_board.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

using namespace paintertest;

namespace {

// A page of antialiased strokes on white.
struct DragBoard : ComparedBoard {
    FGraphicTracePtr stroke(const std::vector<QPointF>& pixels, QColor colour, double size) {
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("t%1").arg(rig->graphics().drawingList.size());
        t->userInfo = me;
        t->setCanvasSize(kWidth, kHeight);
        t->setPenColor(colour);
        t->setPenSize(size);
        QList<PenPoint> points;
        for (const QPointF& p : pixels) points.append(PenPoint(QPointF(p.x() / kWidth, p.y() / kHeight), 0));
        t->setPointList(points);
        t->setTransformedPointList();
        rig->add(t);
        return t;
    }

    QImage settle() { return rig->settle(); }

    QImage fullRedraw() { return compared->fullRedraw(); }

    static int differing(const QImage& a, const QImage& b) { return paintertest::differingPixels(a, b); }
};

// A drag repaints its area from a picture of what lies under the dragged graphics, then paints
// them and whatever lies above the lowest of them in drawing order. Crossing strokes above: two
// antialiased edges painted into a layer of their own and composited over the content come out a
// level off where they cross (8-bit source-over is not associative), and a stroke between two
// dragged ones must stay between them. Under a crowd of graphics the steps composite those over the
// dragged ones from a layer; the drag's end still leaves the picture of a full redraw.
TEST(DragLayerTest, DragStepsShowWhatAFullRedrawShows) {
    struct Case {
        const char* name;
        std::vector<int> moving;  // indexes in drawing order
        int crossing;             // strokes over the first one
        bool exactSteps;
    };
    const std::vector<Case> cases = {
        {"the lowest stroke under crossing ones", {0}, 8, true},
        {"two strokes with crossing ones between and above", {0, 4}, 8, true},
        {"the lowest stroke under a crowd", {0}, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragBoard board;
        std::vector<FGraphicPtr> strokes;
        strokes.push_back(board.stroke({{30, 40}, {100, 70}, {170, 50}}, Qt::black, 8));
        for (int i = 0; i < c.crossing; ++i) {
            const double x = (i * 37) % 160;
            strokes.push_back(board.stroke({{20.0 + x * 0.97, 10}, {180.0 - x * 0.91, 110}},
                                           i % 2 ? QColor(200, 0, 0) : QColor(0, 0, 200), 3 + i % 4));
        }
        board.rig->screen.setupRedrawCallback();
        board.settle();
        auto drag = std::dynamic_pointer_cast<FActionTransformGraphic>(
            FActionAppGenerator::generateActionWithUserInfo(board.rig->page,
                                                            FActionType::action_transformgraphic, board.me));
        ASSERT_TRUE(drag);
        for (const int i : c.moving) drag->graphics.append(strokes[static_cast<std::size_t>(i)]);
        // A selection frame, as the select gesture gives a drag: the steps then compose from the layer.
        auto frame = std::make_shared<FGraphicSelected>();
        frame->visible = false;
        drag->selectedUI = frame;
        drag->transType = TransformType::translate;
        drag->start();
        for (int step = 1; step <= 3; ++step) {
            drag->doing(WbMatrix::translation(3.25, 2.5));
            const QImage screen = board.settle();
            ASSERT_TRUE(board.rig->painter.hasDragLayer());
            if (c.exactSteps) {
                EXPECT_EQ(DragBoard::differing(screen, board.fullRedraw()), 0) << "step " << step;
            }
        }
        drag->end();
        EXPECT_EQ(DragBoard::differing(board.settle(), board.fullRedraw()), 0) << "after the drag";
    }
}

}  // namespace
