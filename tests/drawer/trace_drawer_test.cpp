#include <gtest/gtest.h>

#include "action/f_action_draw_trace.h"
#include "drawer/drawer_test_support.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_trace.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "support/test_support.h"

using namespace drawertest;
using T = KIVDrawerMessageType;
using FT = FDrawerType;

namespace {

class TraceDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        rig = std::make_unique<DrawerRig>();
        auto& g = GlobalDataManager::instance();
        g.boardWidth = 200;
        g.boardHeight = 100;
    }
    void TearDown() override {
        rig.reset();
        GlobalDataManager::resetForTest();
    }

    // A black 4 px stroke being drawn on the page, as the pen gesture files it.
    std::shared_ptr<FGraphicTrace> stroke() {
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("tr%1").arg(++made);
        t->setPen(PenType::NORMALPEN);
        t->setPenColor(Qt::black);
        t->setPenSize(8);
        t->setCanvasSize(200, 100);
        t->kind = FGraphic::kindInProgress;
        rig->add(t);
        return t;
    }
    template <class A>
    std::shared_ptr<A> traceAction() {
        auto a = std::make_shared<A>(rig->page);
        a->graphic = stroke();
        return a;
    }
    void send(int id, std::vector<std::shared_ptr<FAction>> actions) {
        auto message = std::make_shared<KIVDrawerDrawTraceMsg>(id, actions.front());
        message->actions = std::move(actions);
        rig->send(message);
    }
    static PenPoint px(double x, double y, qint64 t) {
        return PenPoint(QPointF(x / 200.0, y / 100.0), t, 1.0);
    }

    std::unique_ptr<DrawerRig> rig;
    int made = 0;
};

TEST_F(TraceDrawerTest, EachIdReachesItsUpdateAndItsRepaint) {
    struct Case {
        int id;
        QString update;
        std::optional<FT> step;
        bool liveIsStroke;
        enum { none, labels } overlay;
        enum { empty, inProgress, drawing } graphics;
    };
    const Case cases[] = {
        {T::drawtrace_start, "", {}, false, Case::none, Case::empty},
        {T::drawtrace_drawing, "doing", FT::doing, true, Case::labels, Case::inProgress},
        {T::drawtrace_end, "end", FT::end, true, Case::labels, Case::inProgress},
        {T::drawtrace_undo, "undo", FT::undo, false, Case::none, Case::drawing},
        // A redone stroke is rebuilt at its place in the z order, not painted over everything.
        {T::drawtrace_redo, "redo", FT::redo, false, Case::none, Case::drawing},
        {T::drawtrace_namelabel_add, "", FT::addName, false, Case::labels, Case::empty},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string name = KIVDrawerMessageType::nameOf(c.id).toStdString();
        int owners = 0;
        for (const auto& drawer : rig->painter.drawers) owners += drawer->handles(c.id) ? 1 : 0;
        EXPECT_EQ(owners, 1) << name;
        auto a = traceAction<Spy<FActionDrawTrace>>();
        auto label = std::make_shared<FGraphicNameLabel>();
        label->anchor = QPointF(80, 60);
        a->nameLabel = label;
        send(c.id, {a});
        EXPECT_EQ(a->calls.join(','), c.update) << name;
        ASSERT_EQ(rig->screen.tasks.size(), c.step ? 1u : 0u) << name;
        if (!c.step) continue;
        const auto& task = rig->screen.tasks[0];
        EXPECT_EQ(task.drawerType, *c.step) << name;
        EXPECT_EQ(task.liveGraphic, c.liveIsStroke ? a->graphic : nullptr) << name;
        EXPECT_EQ(task.overlayGraphics.get(),
                  c.overlay == Case::labels ? rig->nameLabels() : FRedrawModel::emptyList().get())
            << name;
        const QList<FGraphicPtr>* lists[] = {FRedrawModel::emptyList().get(), rig->inProgressList(),
                                             rig->drawingList()};
        EXPECT_EQ(task.graphics.get(), lists[c.graphics]) << name;
        EXPECT_EQ(task.page, rig->page) << name;
        EXPECT_FALSE(task.isDelete || task.isRemote) << name;
        const DirtyRect expected =
            c.id == T::drawtrace_namelabel_add ? label->getBound() : DirtyRect(10, 10, 20, 20);
        EXPECT_EQ(task.dirtyRects, std::vector<DirtyRect>{expected}) << name;
    }
}

// Strokes drawn at the same time share one drawing message: each is fed in list order, the first
// leads, and one repaint covers them all and the shown labels (a hidden label shows nothing and
// asks for no repaint).
TEST_F(TraceDrawerTest, AMergedDrawingStepFeedsEveryStrokeInOneRepaint) {
    auto a = traceAction<Spy<FActionDrawTrace>>();
    auto b = traceAction<Spy<FActionDrawTrace>>();
    auto idle = traceAction<Spy<FActionDrawTrace>>();
    b->result = DirtyRect(50, 50, 60, 60);
    idle->result.reset();
    rig->label(QRectF(150, 80, 10, 10));
    rig->label(QRectF(100, 0, 10, 10), false);
    testsupport::LogCapture log;
    send(T::drawtrace_drawing, {a, idle, b});
    EXPECT_EQ(a->calls.join(','), "doing");
    EXPECT_EQ(b->calls.join(','), "doing");
    EXPECT_TRUE(log.contains("doingWithDrawTraceMessage 没有 rectf!!!"));
    ASSERT_EQ(rig->screen.tasks.size(), 1u);
    EXPECT_EQ(rig->screen.tasks[0].liveGraphic, a->graphic);
    EXPECT_EQ(rig->screen.tasks[0].dirtyRects,
              (std::vector<DirtyRect>{{10, 10, 20, 20}, {50, 50, 60, 60}, {150, 80, 160, 90}}));

    // No new points: a shown label still asks for its repaint, a hidden one does not.
    idle->calls.clear();
    send(T::drawtrace_drawing, {idle});
    EXPECT_EQ(rig->screen.tasks.size(), 2u);
    rig->graphics().nameLabels.front()->visible = false;
    send(T::drawtrace_drawing, {idle});
    EXPECT_EQ(rig->screen.tasks.size(), 2u);
    send(T::drawtrace_end, {idle});
    EXPECT_EQ(rig->screen.tasks.size(), 2u) << "an end without stroke or shown label repaints nothing";
}

// A finished stroke is recorded into the content picture alone; redoing it leaves the content to the
// repaint, which rebuilds it in z order, so a graphic drawn over the stroke stays over it.
TEST_F(TraceDrawerTest, ARedoneStrokeStaysUnderWhatWasDrawnOverIt) {
    rig->fillContent(Qt::white);
    rig->label(QRectF(150, 80, 10, 10));
    auto a = traceAction<FActionDrawTrace>();
    a->start(px(20, 50, 1000));
    for (int i = 1; i <= 8; ++i) a->doing(px(20 + 20 * i, 50, 1000 + 20 * i));
    send(T::drawtrace_drawing, {a});
    a->end(px(180, 50, 1200));
    send(T::drawtrace_end, {a});
    EXPECT_EQ(rig->contentPixel(60, 50), QColor(Qt::black));
    EXPECT_EQ(rig->contentPixel(155, 85), QColor(Qt::white)) << "labels stay overlays";

    // A box drawn later covers the stroke, in the page and in the content picture.
    auto cover = rig->add(box(QRectF(50, 40, 20, 20), Qt::red));
    rig->painter.getContentLayer()->getCanvas().fillRect(cover->rect, Qt::red);
    rig->painter.getContentLayer()->getImage();

    send(T::drawtrace_undo, {a});
    send(T::drawtrace_redo, {a});
    ASSERT_EQ(rig->screen.tasks.size(), 4u);
    const auto& redo = rig->screen.tasks.back();
    EXPECT_EQ(redo.drawerType, FT::redo);
    EXPECT_EQ(redo.liveGraphic, nullptr);
    EXPECT_EQ(*redo.graphics, (QList<FGraphicPtr>{rig->graphics().nameLabels.front(), a->graphic, cover}));
    EXPECT_EQ(rig->contentPixel(60, 50), QColor(Qt::red));
    EXPECT_TRUE(a->graphic->visible);
}

}  // namespace
