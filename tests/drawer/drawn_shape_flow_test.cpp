/*
 * Follows one circle from the action that draws it, through the painter's message queue and
 * drawers, to the tasks posted on the fake screen and the pixels of the content layer. The action
 * only queues messages, so nothing reaches a drawer until the test drains the queue.
 */
#include <gtest/gtest.h>

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"
#include "drawer/drawer_test_support.h"
#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_type.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_userinfo.h"
#include "platform/wb_clock.h"

using namespace drawertest;
using FT = FDrawerType;

namespace {

// A circle dragged by the local user, from the action's own messages to the content picture: the
// drawers show it live while it is dragged and record it, with its author's label, when it ends.
TEST(DrawnShapeFlowTest, ADraggedCircleEndsInTheContentPicture) {
    testsupport::resetBoardModel();
    WbClock::setFixedForTest(1'700'000'000'000);
    {
        // The inner block destroys the rig before the clock and the global model are reset below.
        DrawerRig rig;
        auto& g = GlobalDataManager::instance();
        g.isInfinity = false;
        g.boardWidth = 200;
        g.boardHeight = 100;
        auto me = FUserInfo::create("me", FRoleType::owner, "Me");
        g.currentUserInfo = me;
        rig.painter.messageQueue = rig.painter.makeMessageQueue();
        // A white start lets a black stroke pixel prove that the circle was recorded.
        rig.fillContent(Qt::white);

        auto action = std::dynamic_pointer_cast<ShapeDrawingAction>(
            FActionAppGenerator::generateActionWithUserInfo(rig.page, FActionType::action_drawcircle, me));
        ASSERT_TRUE(action);
        auto circle = std::dynamic_pointer_cast<ClosedShapeGraphic>(
            FGraphicAppGenerator::generateGraphic(FGraphicType::typeCircle));
        ASSERT_TRUE(circle);
        circle->gid = "g_circle";
        circle->userInfo = me;
        circle->setStrokeSize(6);
        circle->setStrokeColor(Qt::black);
        rig.add(circle);
        action->graphic = circle;

        const auto drain = [&rig] { rig.painter.messageQueue->drain(); };
        // A diameter from (50, 50) to (150, 50): the stroke crosses (50, 50) and (150, 50).
        action->start(FShapeDragPoints{{"start", {0.25, 0.5}}, {"end", {0.25, 0.5}}});
        // On the 200 x 100 board 0.25 and 0.75 of the width are x = 50 and x = 150, so the centre
        // is (100, 50).
        action->doing(FShapeDragPoints{{"end", {0.75, 0.5}}});
        drain();
        EXPECT_EQ(rig.contentPixel(50, 50), QColor(Qt::white)) << "a shape being dragged is only shown live";
        action->end();
        drain();

        std::vector<FT> steps;
        for (const auto& task : rig.screen.tasks) steps.push_back(task.drawerType);
        // The first drain brings start and doing, the second end and the label, so tasks[1] is the
        // dragging step.
        EXPECT_EQ(steps, (std::vector<FT>{FT::start, FT::doing, FT::end, FT::addName}));
        EXPECT_EQ(rig.screen.tasks[1].liveGraphic, circle);
        EXPECT_EQ(rig.contentPixel(50, 50), QColor(Qt::black));
        // The centre stays white because only the outline is painted.
        EXPECT_EQ(rig.contentPixel(100, 50), QColor(Qt::white));
        rig.page->graphicManager->clearAllNameLabel();
    }
    WbClock::resetForTest();
    GlobalDataManager::resetForTest();
}

}  // namespace
