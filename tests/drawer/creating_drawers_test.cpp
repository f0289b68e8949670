/*
 * Sends one message per message id through a painter and checks the result at two ends: which
 * update the action received, and what repaint task the screen was given. A spy action records the
 * updates, while a rig supplies the page, the painter and a screen that collects tasks. The ten
 * shape kinds share one table-driven test; text has its own, because it has fewer steps. Lists and
 * graphics are compared by pointer, so the tests prove which object was passed on, not just that
 * the contents look alike.
 */
#include <gtest/gtest.h>

#include <functional>

#include "action/f_action_draw_arrow_line.h"
#include "action/f_action_draw_capsule.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_hexagon.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_draw_parallelogram.h"
#include "action/f_action_draw_pentagon.h"
#include "action/f_action_draw_rect.h"
#include "action/f_action_draw_rhombus.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_triangle.h"
#include "drawer/drawer_test_support.h"
#include "message/kiv_drawer_draw_arrow_line_msg.h"
#include "message/kiv_drawer_draw_capsule_msg.h"
#include "message/kiv_drawer_draw_circle_msg.h"
#include "message/kiv_drawer_draw_hexagon_msg.h"
#include "message/kiv_drawer_draw_line_msg.h"
#include "message/kiv_drawer_draw_parallelogram_msg.h"
#include "message/kiv_drawer_draw_pentagon_msg.h"
#include "message/kiv_drawer_draw_rect_msg.h"
#include "message/kiv_drawer_draw_rhombus_msg.h"
#include "message/kiv_drawer_draw_text_msg.h"
#include "message/kiv_drawer_draw_triangle_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"

using namespace drawertest;
using T = KIVDrawerMessageType;
using FT = FDrawerType;

namespace {

// The spy pointer does not own the action. The action's shared pointer goes into the message, so
// the message is kept here for as long as the spy is read.
struct Made {
    KIVDrawerMessagePtr message;
    SpyState* spy = nullptr;
    FGraphicPtr graphic;
};

// Builds the action, its data and its message for one shape kind. The spy derives its behaviour
// from the real action type A, so the drawer under test gets the type it expects. The small green
// box gives the action a graphic that can be recognised by pointer in the task.
template <class A, class Msg, class Data>
Made made(DrawerRig& rig, int id) {
    auto action = std::make_shared<Spy<A>>(rig.page);
    action->graphic = box(QRectF(10, 10, 10, 10), Qt::green);
    return {std::make_shared<Msg>(id, Data{action}), action.get(), action->graphic};
}

// One row of the table. The position in ids carries meaning: the test uses the index to pick the
// expected update, step and lists, so the order must match the arrays in the test.
struct Kind {
    const char* name;
    // start, doing, end, undo, redo, invalidate, name label
    std::array<int, 7> ids;
    // The invalidate id is where the kinds differ. The circle receives "invalidate" while the
    // others receive "undo", and the repaint step is either invalidate or end, so both are given
    // per kind.
    const char* invalidateUpdate;
    FT invalidateStep;
    std::function<Made(DrawerRig&, int)> make;
};

// A new shape kind needs one row here to get all seven checks. Lines, parallelograms, capsules,
// rhombuses and hexagons repaint with the invalidate step; arrow lines, circles, triangles,
// rectangles and pentagons use the end step.
std::vector<Kind> kinds() {
    return {
        {"line",
         {T::drawline_start, T::drawline_doing, T::drawline_end, T::drawline_undo, T::drawline_redo,
          T::drawline_invalidate, T::drawline_namelabel_add},
         "undo",
         FT::invalidate,
         made<FActionDrawLine, KIVDrawerDrawLineMsg, KIVDrawerDrawLineData>},
        {"arrow line",
         {T::drawarrowline_start, T::drawarrowline_doing, T::drawarrowline_end, T::drawarrowline_undo,
          T::drawarrowline_redo, T::drawarrowline_invalidate, T::drawarrowline_namelabel_add},
         "undo",
         FT::end,
         made<FActionDrawArrowLine, KIVDrawerDrawArrowLineMsg, KIVDrawerDrawArrowLineData>},
        {"parallelogram",
         {T::drawparallelogram_start, T::drawparallelogram_doing, T::drawparallelogram_end,
          T::drawparallelogram_undo, T::drawparallelogram_redo, T::drawparallelogram_invalidate,
          T::drawparallelogram_namelabel_add},
         "undo",
         FT::invalidate,
         made<FActionDrawParallelogram, KIVDrawerDrawParallelogramMsg, KIVDrawerDrawParallelogramData>},
        {"capsule",
         {T::drawcapsule_start, T::drawcapsule_doing, T::drawcapsule_end, T::drawcapsule_undo,
          T::drawcapsule_redo, T::drawcapsule_invalidate, T::drawcapsule_namelabel_add},
         "undo",
         FT::invalidate,
         made<FActionDrawCapsule, KIVDrawerDrawCapsuleMsg, KIVDrawerDrawCapsuleData>},
        {"rhombus",
         {T::drawrhombus_start, T::drawrhombus_doing, T::drawrhombus_end, T::drawrhombus_undo,
          T::drawrhombus_redo, T::drawrhombus_invalidate, T::drawrhombus_namelabel_add},
         "undo",
         FT::invalidate,
         made<FActionDrawRhombus, KIVDrawerDrawRhombusMsg, KIVDrawerDrawRhombusData>},
        {"hexagon",
         {T::drawequilateralhexagon_start, T::drawequilateralhexagon_doing, T::drawequilateralhexagon_end,
          T::drawequilateralhexagon_undo, T::drawequilateralhexagon_redo,
          T::drawequilateralhexagon_invalidate, T::drawhexagon_namelabel_add},
         "undo",
         FT::invalidate,
         made<FActionDrawHexagon, KIVDrawerDrawHexagonMsg, KIVDrawerDrawHexagonData>},
        {"circle",
         {T::drawcircle_start, T::drawcircle_doing, T::drawcircle_end, T::drawcircle_undo, T::drawcircle_redo,
          T::drawcircle_invalidate, T::drawcircle_namelabel_add},
         "invalidate",
         FT::end,
         made<FActionDrawCircle, KIVDrawerDrawCircleMsg, KIVDrawerDrawCircleData>},
        {"triangle",
         {T::drawtriangle_start, T::drawtriangle_doing, T::drawtriangle_end, T::drawtriangle_undo,
          T::drawtriangle_redo, T::drawtriangle_invalidate, T::drawtriangle_namelabel_add},
         "undo",
         FT::end,
         made<FActionDrawTriangle, KIVDrawerDrawTriangleMsg, KIVDrawerDrawTriangleData>},
        {"rect",
         {T::drawrect_start, T::drawrect_doing, T::drawrect_end, T::drawrect_undo, T::drawrect_redo,
          T::drawrect_invalidate, T::drawrect_namelabel_add},
         "undo",
         FT::end,
         made<FActionDrawRect, KIVDrawerDrawRectMsg, KIVDrawerDrawRectData>},
        {"pentagon",
         {T::drawpentagon_start, T::drawpentagon_doing, T::drawpentagon_end, T::drawpentagon_undo,
          T::drawpentagon_redo, T::drawpentagon_invalidate, T::drawpentagon_namelabel_add},
         "undo",
         FT::end,
         made<FActionDrawPentagon, KIVDrawerDrawPentagonMsg, KIVDrawerDrawPentagonData>},
    };
}

class CreatingDrawersTest : public ::testing::Test {
protected:
    // The rigs work with the global data manager, so each test starts from defaults and leaves
    // none of its values behind.
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

// Through the painter, each id of each shape kind reaches one drawer, the update of its step, and
// the repaint of that step (live shape for start, doing and end; the drawing list for undo, redo
// and invalidate; the labels for the name-label step).
TEST_F(CreatingDrawersTest, EachShapeIdReachesItsUpdateAndItsStep) {
    // Index 5 is null because the table supplies that value, and it must not be read for the
    // comparison. Index 6 is empty because adding a name label calls no update on the action.
    const char* updates[] = {"start", "doing", "end", "undo", "redo", nullptr, ""};
    const FT stepsOf[] = {FT::start, FT::doing, FT::end, FT::undo, FT::redo, FT::invalidate, FT::addName};
    for (const Kind& kind : kinds()) {
        for (int i = 0; i < 7; ++i) {
            // A fresh rig for each id keeps the counts exact: one message must lead to one task,
            // with nothing left from the id before.
            DrawerRig rig;
            // Puts a label on the page, so the label list is a real one and can be told apart from
            // the shared empty list.
            rig.label(QRectF(150, 80, 10, 10));
            const int id = kind.ids[i];
            const std::string name =
                std::string(kind.name) + " " + KIVDrawerMessageType::nameOf(id).toStdString();
            int owners = 0;
            // No owner would mean that the message is lost, and two would apply the same update
            // twice.
            for (const auto& drawer : rig.painter.drawers) owners += drawer->handles(id) ? 1 : 0;
            EXPECT_EQ(owners, 1) << name;

            const Made m = kind.make(rig, id);
            rig.send(m.message);
            const bool invalidate = i == 5;
            // Joining the calls also catches extra ones: a doubled undo would read "undo,undo" and
            // fail.
            EXPECT_EQ(m.spy->calls.join(','), invalidate ? kind.invalidateUpdate : updates[i]) << name;
            ASSERT_EQ(rig.screen.tasks.size(), 1u) << name;
            const auto& task = rig.screen.tasks[0];
            EXPECT_EQ(task.drawerType, invalidate ? kind.invalidateStep : stepsOf[i]) << name;
            // Start, doing and end (0 to 2) carry the action's own graphic; from undo on, the task
            // must have no live graphic.
            EXPECT_EQ(task.liveGraphic, i <= 2 ? m.graphic : nullptr) << name;
            // Undo, redo and invalidate (3 to 5) repaint from the drawing list, since a shape may
            // have to vanish or come back. The other steps must pass the shared empty list and not
            // merely some list without entries.
            EXPECT_EQ(task.graphics.get(),
                      (i >= 3 && i <= 5) ? rig.drawingList() : FRedrawModel::emptyList().get())
                << name;
            // Labels go along with doing (1) and the name-label step (6), but not with start or
            // end.
            EXPECT_EQ(task.overlayGraphics.get(),
                      (i == 1 || i == 6) ? rig.nameLabels() : FRedrawModel::emptyList().get())
                << name;
            EXPECT_EQ(task.page, rig.page) << name;
        }
    }
}

// The text has the shapes' end, undo, redo and name-label steps.
TEST_F(CreatingDrawersTest, TextIdsReachTheShapeStepsOfAText) {
    // There is no start or doing id for a text: the plain drawtext id goes straight to the end
    // step and is the one case with a live graphic.
    struct Case {
        int id;
        const char* update;
        FT step;
        bool live;
    };
    const Case cases[] = {
        {T::drawtext, "end", FT::end, true},
        {T::drawtextundo, "undo", FT::undo, false},
        {T::drawtextredo, "redo", FT::redo, false},
        {T::drawtext_namelabel_add, "", FT::addName, false},
    };
    for (const Case& c : cases) {
        DrawerRig rig;
        rig.label(QRectF(150, 80, 10, 10));
        // A known white background makes a stray label visible. The label covers x 150 to 160 and
        // y 80 to 90, so the pixel at (155, 85) lies inside it and would change colour if the
        // label were painted into the content.
        rig.fillContent(Qt::white);
        auto action = std::make_shared<Spy<FActionDrawText>>(rig.page);
        // An empty text graphic is enough, as it is compared by pointer and its text plays no
        // part.
        action->graphic = std::make_shared<FGraphicText>();
        const std::string name = KIVDrawerMessageType::nameOf(c.id).toStdString();
        rig.send(std::make_shared<KIVDrawerDrawTextMsg>(c.id, KIVDrawerDrawTextData{action}));
        EXPECT_EQ(action->calls.join(','), c.update) << name;
        ASSERT_EQ(rig.screen.tasks.size(), 1u) << name;
        EXPECT_EQ(rig.screen.tasks[0].drawerType, c.step) << name;
        EXPECT_EQ(rig.screen.tasks[0].liveGraphic, c.live ? action->graphic : nullptr) << name;
        // Labels never enter the content: the painter paints them over every frame.
        EXPECT_EQ(rig.contentPixel(155, 85), QColor(Qt::white)) << name;
    }
}

}  // namespace
