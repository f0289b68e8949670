// A move, scale or rotation of a selection is undone and redone after the window was resized, any
// number of times, on bounded and infinite boards: once the window has its first size again, the
// graphics stand exactly where they stood before the action (undone) or after it (redone), which is
// where every other board, never resized, has them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gesture/f_gesture_select.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "shape_rig.h"

namespace {

using Kind = PointerEvent::Kind;

struct TransformRig : screentest::ShapeRig {
    qint64 t = 1000;

    explicit TransformRig(bool infinite) : ShapeRig(infinite) {}

    // Canvas pixels to window coordinates.
    QPointF window(QPointF p) { return state().canvasOrigin() + p; }
    void drag(QPointF from, QPointF to) {
        send(Kind::down, window(from), 1, t += 20);
        for (int i = 1; i <= 4; ++i) {
            send(Kind::move, window(from + (to - from) * (i / 4.0)), 1, t += 20);
            frames();
        }
        send(Kind::up, window(to), 1, t += 20);
        frames();
    }
    void shape(const char* name, QPointF from, QPointF to) {
        tool(name);
        drag(at(from.x(), from.y()) - state().canvasOrigin(), at(to.x(), to.y()) - state().canvasOrigin());
    }
    void command(const char* type) {
        state().onHostCommand(QString::fromLatin1(type), QStringLiteral("{}"));
        frames();
    }
    void resize(QSize size) {
        if (rig.window->size() == size) return;
        const QSizeF before = state().canvasSize;
        rig.window->resize(size);
        ASSERT_TRUE(testsupport::waitUntil([&] { return state().canvasSize != before && rig.settled(); }));
        frames();
    }
    // The lasso around the canvas's middle.
    void selectMiddle() {
        command("tool_select");
        const std::vector<QPointF> loop{at(0.2, 0.2), at(0.8, 0.2), at(0.8, 0.65), at(0.2, 0.65), at(0.2, 0.21)};
        send(Kind::down, loop[0], 1, t += 20);
        for (size_t i = 1; i < loop.size(); ++i) send(Kind::move, loop[i], 1, t += 20);
        send(Kind::up, loop.back(), 1, t += 20);
        frames();
    }
    bool showPage(int index) {
        if (!state().pageManager->selectPage(index)) return false;
        const auto page = state().currentPage;
        return testsupport::waitUntil([&] { return page->painter == state().whiteboardPainter; }) && rig.settled();
    }
    std::shared_ptr<FGraphicSelected> frame() {
        for (const auto& g : state().localDispatcher()->gestures) {
            if (const auto select = std::dynamic_pointer_cast<FGestureSelect>(g); select && select->selectAction)
                return select->selectAction->selectedUI;
        }
        return nullptr;
    }
    // Each graphic's transform in the form every board shares: translations in fractions of the
    // canvas the graphic is measured in.
    std::vector<glm::dmat4> placements() {
        std::vector<glm::dmat4> out;
        for (const auto& g : state().currentPage->graphicManager->drawingList) {
            if (g->kind != FGraphic::kindNameLabel && g->getType() != 7)
                out.push_back(g->relativeMatrix.value_or(glm::dmat4(1.0)));
        }
        return out;
    }
    std::vector<DirtyRect> bounds() {
        std::vector<DirtyRect> out;
        for (const auto& g : state().currentPage->graphicManager->drawingList) {
            if (g->kind != FGraphic::kindNameLabel && g->getType() != 7) out.push_back(g->getBound());
        }
        return out;
    }
};

void expectSame(const std::vector<DirtyRect>& got, const std::vector<DirtyRect>& want, const char* step) {
    ASSERT_EQ(got.size(), want.size()) << step;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].left, want[i].left, 1e-6) << step << ", graphic " << i;
        EXPECT_NEAR(got[i].top, want[i].top, 1e-6) << step << ", graphic " << i;
        EXPECT_NEAR(got[i].right, want[i].right, 1e-6) << step << ", graphic " << i;
        EXPECT_NEAR(got[i].bottom, want[i].bottom, 1e-6) << step << ", graphic " << i;
    }
}

void expectSame(const std::vector<glm::dmat4>& got, const std::vector<glm::dmat4>& want, const char* step) {
    ASSERT_EQ(got.size(), want.size()) << step;
    for (size_t i = 0; i < got.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(got[i][c][r], want[i][c][r], 1e-9) << step << ", graphic " << i << " [" << c << "][" << r << "]";
    }
}

TEST(TransformRefit, UndoAndRedoAfterResizesPutTheSelectionWhereTheOtherBoardsHaveIt) {
    const char* kinds[] = {"move", "scale", "rotate"};
    for (bool infinite : {false, true}) {
        for (const char* kind : kinds) {
            for (bool resizeBeforeUndo : {true, false}) {
                SCOPED_TRACE(std::string(infinite ? "infinite, " : "bounded, ") + kind +
                             (resizeBeforeUndo ? ", resized before the undo" : ", resized between undo and redo"));
                TransformRig r(infinite);
                const QSize first = r.rig.window->size();
                r.shape("rect", {0.30, 0.30}, {0.45, 0.50});
                r.shape("circle", {0.55, 0.30}, {0.70, 0.50});
                const auto drawn = r.bounds();
                const auto drawnAt = r.placements();
                ASSERT_EQ(drawn.size(), 2u);

                r.selectMiddle();
                const auto frame = r.frame();
                ASSERT_TRUE(frame);
                const QPointF centre = *frame->getCornerPoint(8);
                const std::string k = kind;
                if (k == "move") {
                    r.drag(centre, centre + QPointF(-40, 40));
                } else if (k == "scale") {
                    const QPointF corner = *frame->getCornerPoint(4);
                    r.drag(corner, corner + QPointF(30, 24));
                } else {
                    const QPointF knob(frame->framePoints[8], frame->framePoints[9] - 15);
                    r.drag(knob, knob + QPointF(60, 30));
                }
                const auto transformed = r.bounds();
                const auto transformedAt = r.placements();
                ASSERT_NE(transformed[0].right, drawn[0].right) << "the drag transformed the selection";

                if (resizeBeforeUndo) {
                    r.resize(QSize(640, 420));
                    r.resize(QSize(1000, 560));
                }
                r.command("tool_undo");
                expectSame(r.placements(), drawnAt, "undone");
                if (!resizeBeforeUndo) {
                    r.resize(QSize(640, 420));
                    r.resize(QSize(1000, 560));
                }
                r.command("tool_redo");
                expectSame(r.placements(), transformedAt, "redone");
                if (!resizeBeforeUndo) r.resize(QSize(700, 480));
                r.resize(first);
                expectSame(r.placements(), transformedAt, "redone, back at the first size");
                // A bounded canvas is the board fitted into the window: at the first size again, the
                // pixels are the first ones. (An infinite board took the owner's canvas as its size
                // at the first resize: the same window shows the board at another scale.)
                if (!infinite) expectSame(r.bounds(), transformed, "redone, back at the first size");
                r.command("tool_undo");
                expectSame(r.placements(), drawnAt, "undone again");
                if (!infinite) expectSame(r.bounds(), drawn, "undone again, at the first size");
            }
        }
    }
}

// The page of a moved selection is not on screen while the window is resized: its graphics and its
// actions follow the new size all the same, so its undo, when it is shown again, puts the
// selection back where it was, and the screen equals a full redraw.
TEST(TransformRefit, APageAwayDuringTheResizesIsUndoneInTheNewPixels) {
    TransformRig r(false);
    const QSize first = r.rig.window->size();
    r.shape("rect", {0.30, 0.30}, {0.45, 0.50});
    r.shape("circle", {0.55, 0.30}, {0.70, 0.50});
    const auto drawn = r.bounds();
    r.selectMiddle();
    const auto frame = r.frame();
    ASSERT_TRUE(frame);
    const QPointF centre = *frame->getCornerPoint(8);
    r.drag(centre, centre + QPointF(-40, 40));
    r.command("tool_mouse");
    ASSERT_TRUE(r.state().pageManager->generatePage());
    ASSERT_TRUE(r.showPage(1));
    r.resize(QSize(640, 420));
    r.resize(QSize(1000, 560));
    ASSERT_TRUE(r.showPage(0));
    r.command("tool_undo");
    EXPECT_EQ(screentest::ShapeRig::differing(r.shown(), r.fullRedraw()), 0);
    r.resize(first);
    expectSame(r.bounds(), drawn, "undone, back at the first size");
    EXPECT_EQ(screentest::ShapeRig::differing(r.shown(), r.fullRedraw()), 0);
}

}  // namespace
