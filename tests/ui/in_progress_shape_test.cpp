// A shape still being drawn is painted live by its own steps; whatever else re-records the content
// picture meanwhile (another pointer's shape, a peer's undo) must leave it out, so that once every
// pointer is up the screen shows exactly what a full redraw shows.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "shape_rig.h"

namespace {

using screentest::ShapeRig;
using Kind = PointerEvent::Kind;

TEST(InProgressShape, ASecondPointersLineOverAFirstMatchesAFullRedraw) {
    ShapeRig r;
    r.tool("line");
    qint64 t = 1000;
    r.send(Kind::down, r.at(0.2, 0.5), 1, t);
    for (int i = 1; i <= 5; ++i) {
        r.send(Kind::move, r.at(0.2 + 0.05 * i, 0.5), 1, t += 20);
        r.frames();
    }
    // A second finger draws a line across the first while it is still open.
    r.send(Kind::down, r.at(0.3, 0.3), 2, t += 20);
    for (int i = 1; i <= 5; ++i) {
        r.send(Kind::move, r.at(0.3 + 0.02 * i, 0.3 + 0.08 * i), 2, t += 20);
        r.send(Kind::move, r.at(0.45 + 0.05 * i, 0.5), 1, t += 20);
        r.frames();
    }
    r.send(Kind::up, r.at(0.4, 0.7), 2, t += 20);
    r.frames();
    r.send(Kind::up, r.at(0.7, 0.5), 1, t += 20);
    const QImage screen = r.shown();
    ASSERT_EQ(r.state().currentPage->graphicManager->allGraphics.size(), 2);
    EXPECT_EQ(ShapeRig::differing(screen, r.fullRedraw()), 0);
}

TEST(InProgressShape, APeersUndoWhileAShapeIsDraggedLeavesNoGhost) {
    for (const char* shape : {"rect", "circle", "line"}) {
        SCOPED_TRACE(shape);
        ShapeRig r;
        r.tool("line");
        qint64 t = 1000;
        // A line across where the shape will be drawn: its undo re-records that area.
        r.send(Kind::down, r.at(0.1, 0.3), 1, t);
        r.send(Kind::move, r.at(0.9, 0.3), 1, t += 20);
        r.send(Kind::up, r.at(0.9, 0.3), 1, t += 20);
        r.frames();
        const auto page = r.state().currentPage;
        const auto actions = page->actionManager->getActions();
        ASSERT_EQ(actions.size(), 1u);

        r.tool(shape);
        r.send(Kind::down, r.at(0.3, 0.2), 1, t += 20);
        for (int i = 1; i <= 3; ++i) {
            r.send(Kind::move, r.at(0.3 + 0.05 * i, 0.2 + 0.05 * i), 1, t += 20);
            r.frames();
        }
        // The undo arrives mid-drag, as a peer's would, and repaints the content.
        ASSERT_TRUE(page->actionManager->undoActionById(actions[0]->id).success);
        r.frames();
        for (int i = 4; i <= 8; ++i) {
            r.send(Kind::move, r.at(0.3 + 0.05 * i, 0.2 + 0.05 * i), 1, t += 20);
            r.frames();
        }
        r.send(Kind::up, r.at(0.7, 0.6), 1, t += 20);
        const QImage screen = r.shown();
        EXPECT_EQ(ShapeRig::differing(screen, r.fullRedraw()), 0);
    }
}

}  // namespace
