#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "graphic/f_graphic_trace.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "compared_board.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

using namespace paintertest;

// Named: the test batches build several files as one.
namespace slicedrerecord {

struct RerecordBoard : TranslucentBoard {
    using TranslucentBoard::TranslucentBoard;

    // Every stroke moves, as a peer's move of all of them does, and the area they left and reached
    // is repainted.
    void moveAll() {
        auto& graphics = rig->graphics();
        for (const FGraphicPtr& g : graphics.drawingList) {
            g->transform(WbMatrix::translation(5, 3));
            g->transformEnd();
            graphics.spatialIndex.update(g);
        }
        repaint(DirtyRect(0, 0, kWidth, kHeight));
    }
    void repaint(const DirtyRect& area) {
        rig->screen.postRepaint(RedrawTask{.dirtyRects = {area},
                                           .drawerType = FDrawerType::invalidate,
                                           .graphics = FActionNormalDrawer::drawingListOf(rig->page),
                                           .page = rig->page});
    }
};

// A repaint of an area that holds many graphics is re-recorded over several frames while the
// screen goes on showing the page as it was, then shown at once; whatever reads or repaints the
// picture meanwhile (a drag's layers, another area's repaint, a full redraw, a resize) finds it
// whole, and everything ends as a full redraw, each graphic painted once.
TEST(SlicedRerecordTest, AnAreaOfManyGraphicsIsRepaintedBehindTheScreenAndEndsAsAFullRedraw) {
    struct Case {
        const char* name;
        std::function<void(RerecordBoard&)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"nothing", [](RerecordBoard&) {}},
        {"a drag begins and ends",
         [](RerecordBoard& b) {
             b.rig->painter.beginDragLayer({b.rig->graphics().drawingList.first()});
             EXPECT_FALSE(b.rig->painter.isPaintingInSlices());
             b.rig->painter.endDragLayer();
         }},
        {"another area's repaint", [](RerecordBoard& b) { b.repaint(DirtyRect(20, 20, 60, 50)); }},
        {"a full redraw", [](RerecordBoard& b) { b.rig->screen.setupRedrawCallback(); }},
        {"a resize", [](RerecordBoard& b) { b.rig->screen.redraws.requestResize(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RerecordBoard board(FWhiteBoardPainter::kMinGraphicsForSlices);
        auto& rig = *board.rig;
        const QImage before = rig.frame();
        board.moveAll();
        // The frame that begins the slices, and the next: the page as it was.
        EXPECT_EQ(differingPixels(rig.frame(), before), 0);
        ASSERT_TRUE(rig.painter.isPaintingInSlices());
        EXPECT_TRUE(rig.painter.messageQueue->isPaused());
        EXPECT_EQ(differingPixels(rig.frame(), before), 0);
        ASSERT_TRUE(rig.painter.isPaintingInSlices()) << "painted over several frames";
        c.meanwhile(board);
        const QImage screen = rig.settle();
        EXPECT_FALSE(rig.painter.isPaintingInSlices());
        EXPECT_FALSE(rig.painter.messageQueue->isPaused());
        EXPECT_NE(differingPixels(screen, before), 0);
        board.expectFullRedraw(screen);
    }
}

// A few graphics are re-recorded at once, within the frame.
TEST(SlicedRerecordTest, AnAreaOfFewGraphicsIsRepaintedAtOnce) {
    RerecordBoard board(40);
    auto& rig = *board.rig;
    board.moveAll();
    const QImage screen = rig.frame();
    EXPECT_FALSE(rig.painter.isPaintingInSlices());
    board.expectFullRedraw(screen);
}

}  // namespace slicedrerecord
