#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "action/f_action_app_generator.h"
#include "action/f_action_copy.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_trace.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "compared_board.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

using namespace paintertest;

// Named: the test batches build several files as one.
namespace copyintocontent {

// The strokes of the board are the copy's sources.
struct CopyBoard : TranslucentBoard {
    using TranslucentBoard::TranslucentBoard;

    // Copies every stroke, shifted as the selection's copy button shifts them; its end is posted.
    std::shared_ptr<FActionCopy> copyAll() {
        auto copy = std::dynamic_pointer_cast<FActionCopy>(
            FActionAppGenerator::generateActionWithUserInfo(rig->page, FActionType::action_copy, me));
        copy->sendToRemote = false;
        copy->setCopyList(boardStrokes);
        for (const FGraphicPtr& g : copy->copies) {
            g->transform(WbMatrix::translation(6, 4));
            g->transformEnd();
        }
        copy->start();
        copy->end();
        return copy;
    }
};

// A copy's end paints the copies over the content picture (they are the newest graphics) rather
// than re-recording their area from the whole page, many of them over several frames while the
// drawer messages wait: the screen and the picture end as a full redraw paints them, once each. A
// full paint that came between the copy and its end already holds the copies: they are not
// painted again.
TEST(CopyIntoContentTest, ACopyEndsAsAFullRedrawOfThePage) {
    struct Case {
        const char* name;
        int strokes;
        bool fullPaintFirst;
        bool inSlices;
    };
    const std::vector<Case> cases = {
        {"a few, at once", 40, false, false},
        {"many, in slices", FWhiteBoardPainter::kMinGraphicsForSlices, false, true},
        {"a full paint before the copy's end", 40, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyBoard board(c.strokes);
        auto& rig = *board.rig;
        // A peer's name label over the strokes: painted over every frame, never into the picture.
        auto label = box(QRectF(90, 50, 12, 8), Qt::green);
        label->kind = FGraphic::kindNameLabel;
        rig.add(label);
        board.copyAll();
        if (c.fullPaintFirst) {
            rig.screen.setupRedrawCallback();
            rig.frame();
        }
        rig.drain();
        rig.frame();
        EXPECT_EQ(rig.painter.isPaintingInSlices(), c.inSlices);
        EXPECT_EQ(rig.painter.messageQueue->isPaused(), c.inSlices);
        const QImage screen = rig.settle();
        EXPECT_FALSE(rig.painter.isPaintingInSlices());
        EXPECT_FALSE(rig.painter.messageQueue->isPaused());
        EXPECT_EQ(screen.pixel(96, 54), testsupport::kGreen);
        EXPECT_NE(board.content().pixel(96, 54), testsupport::kGreen);
        board.expectFullRedraw(screen);
    }
}

// A drawer step that comes while the copies are painted in slices waits for them: an undo of the
// copy right after it hides all of them, those the slices painted after it came too.
TEST(CopyIntoContentTest, AStepThatComesDuringTheSlicesAppliesAfterThem) {
    CopyBoard board(FWhiteBoardPainter::kMinGraphicsForSlices);
    auto& rig = *board.rig;
    const QImage before = board.content();
    auto copy = board.copyAll();
    rig.drain();
    rig.frame();
    ASSERT_TRUE(rig.painter.isPaintingInSlices());
    copy->undo();
    rig.drain();
    EXPECT_FALSE(rig.painter.messageQueue->queue.empty()) << "the undo waits for the slices";
    const QImage screen = rig.settle();
    ASSERT_FALSE(copy->copies.first()->visible);
    board.expectFullRedraw(screen);
    EXPECT_EQ(differingPixels(board.content(), before), 0);
}

}  // namespace copyintocontent
