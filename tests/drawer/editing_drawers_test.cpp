/*
 * Sends the messages of the erase, select, clear, delete, transform, modify and copy steps to a
 * painter on a fake screen and compares the repaints it asks for with the expected ones. The table
 * from editingRows pairs an id with a builder for its message and the outcome; the table-driven
 * tests build a fresh rig for each row they send. The builders wrap the action in a Spy that
 * records the update called and returns a preset area, which separates the drawers' work from the
 * actions' own. Where visibility or real areas matter, the later tests use plain actions instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeindex>

#include "action/f_action_clear_all.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_select.h"
#include "action/f_action_transform_graphic.h"
#include "drawer/drawer_test_support.h"
#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "graphic/f_graphic_selected.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_rect_erasure_msg.h"
#include "model/f_userinfo.h"
#include "painter/f_action_drawer/f_action_arrow_line_drawer.h"
#include "painter/f_action_drawer/f_action_capsule_drawer.h"
#include "painter/f_action_drawer/f_action_clear_all_drawer.h"
#include "painter/f_action_drawer/f_action_copy_drawer.h"
#include "painter/f_action_drawer/f_action_delete_drawer.h"
#include "painter/f_action_drawer/f_action_draw_circle_drawer.h"
#include "painter/f_action_drawer/f_action_draw_pentagon_drawer.h"
#include "painter/f_action_drawer/f_action_draw_rect_drawer.h"
#include "painter/f_action_drawer/f_action_draw_text_drawer.h"
#include "painter/f_action_drawer/f_action_draw_triangle_drawer.h"
#include "painter/f_action_drawer/f_action_hexagon_drawer.h"
#include "painter/f_action_drawer/f_action_line_drawer.h"
#include "painter/f_action_drawer/f_action_modify_graphic_drawer.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "painter/f_action_drawer/f_action_parallelogram_drawer.h"
#include "painter/f_action_drawer/f_action_rect_erasure_drawer.h"
#include "painter/f_action_drawer/f_action_rhombus_drawer.h"
#include "painter/f_action_drawer/f_action_select_drawer.h"
#include "painter/f_action_drawer/f_action_trace_drawer.h"
#include "painter/f_action_drawer/f_action_transform_graphic_drawer.h"

using namespace drawertest;
using T = KIVDrawerMessageType;

namespace {

// Which of the page's lists a task was handed.
enum class List { empty, drawing, all, inProgress, labels };

// What one message must lead to. The fields are filled by position in the table, so their order is
// part of the table's format; a row that stops early takes the defaults for the rest.
struct Expect {
    QString update;                   // the update the message reaches; empty: none
    std::optional<FDrawerType> step;  // the task posted; none: no task
    bool redraw = false;              // a full-redraw request instead
    List graphics = List::empty;
    List overlay = List::empty;
    bool live = false;  // the step shows the action's own live graphic (Edit::live)
    bool isDelete = false;
};

// A message ready to send, with what is needed to judge its result. The builders keep no shared
// pointer to the action outside the message, so spy is valid only as long as message is.
struct Edit {
    KIVDrawerMessagePtr message;
    SpyState* spy = nullptr;
    // The graphic a step with a live graphic shows: the frame, the lasso, the eraser or its area.
    FGraphicPtr live;
    // The area the step repaints when it is not the update's (the selection frame's bound).
    std::optional<DirtyRect> area;
};

// Builds the message for the ids that carry a single action, and gives the action the frame or
// lasso its drawer needs.
template <class A>
Edit simple(DrawerRig& rig, int id, bool remote = false) {
    auto action = std::make_shared<Spy<A>>(rig.page);
    auto message = std::make_shared<FSimpleDrawerMsg>(id, action);
    message->isRemote = remote;
    Edit made{message, action.get()};
    // Both kinds get a frame, but it is compared only in rows marked live. The modify rows are
    // not, so they also prove that a frame on the action is not passed on as the live graphic.
    if constexpr (std::is_same_v<A, FActionTransformGraphic> || std::is_same_v<A, FActionModifyGraphic>) {
        action->selectedUI = std::make_shared<FGraphicSelected>();
        made.live = action->selectedUI;
    }
    // A select action gets both graphics. The lasso is the one a doing step shows live; the frame
    // serves the steps that select and unselect.
    if constexpr (std::is_same_v<A, FActionSelect>) {
        action->lassoLine = std::make_shared<FGraphicDashLine>();
        action->selectedUI = std::make_shared<FGraphicSelected>();
        made.live = action->lassoLine;
        // These two steps call no update, so the Spy's fixed area never comes into play and the
        // frame's bound is expected instead. It is read here, before the message is sent, because
        // unselecting changes the frame.
        if (id == KIVDrawerMessageType::selected_selected || id == KIVDrawerMessageType::selected_unselect) {
            made.area = action->selectedUI->getBound();
        }
    }
    return made;
}

// Builds an erasure message, which has a class of its own. A doing step shows the eraser cursor
// live, the other steps the erased area.
Edit erasure(DrawerRig& rig, int id) {
    auto action = std::make_shared<Spy<FActionRectErasure>>(rig.page);
    Edit made{std::make_shared<KIVRectErasureMsg>(id, action), action.get()};
    // The two graphics have different pointer types, so both branches are converted to the common
    // base to give the conditional one type.
    made.live = id == KIVDrawerMessageType::recterasure_doing
                    ? std::shared_ptr<FGraphic>(action->eraserCursor)
                    : std::shared_ptr<FGraphic>(action->erasedArea);
    if (id == KIVDrawerMessageType::receerasure_drawnecreat) {
        // A peer's erasure names what it hid; applying it hides that and repaints its place.
        auto peer = FUserInfo::create("peer", FRoleType::participant, "Peer");
        peer->isRemoteMode = true;
        action->userInfo = peer;
        // This step applies the hits without calling a Spy update, so the area comes from the box.
        // At (10, 10) with size 10 x 10 it covers (10, 10, 20, 20), the same as the Spy's fixed
        // area, and the row needs no area of its own.
        action->erasedGraphics = {rig.add(box(QRectF(10, 10, 10, 10)))};
    }
    return made;
}

// The end of a copy carries a list of actions, because several copies can be merged into one
// message. Here the list holds one; undo and redo of a copy go through simple.
Edit copyEnd(DrawerRig& rig, int id) {
    auto action = std::make_shared<Spy<FActionCopy>>(rig.page);
    return {std::make_shared<KIVCopyMsg>(id, std::vector<std::shared_ptr<FAction>>{action}), action.get()};
}

// Turns the name of a list into the address of that list on the rig's page. Callers compare
// addresses, so a task passes only if it shares the page's own list; a copy with equal content
// would fail.
const QList<FGraphicPtr>* listIn(DrawerRig& rig, List list) {
    switch (list) {
        case List::drawing:
            return rig.drawingList();
        case List::all:
            return rig.allGraphics();
        case List::inProgress:
            return rig.inProgressList();
        case List::labels:
            return rig.nameLabels();
        case List::empty:
            break;
    }
    // An expected empty list is also compared by address, so a task without graphics must carry
    // this shared list and not one it made itself.
    return FRedrawModel::emptyList().get();
}

// The builder is a function and not a finished Edit because the action must belong to the page of
// the rig that will receive it, and each test creates its own rigs.
struct Row {
    int id;
    std::function<Edit(DrawerRig&)> make;
    Expect expect;
};

// The table of ids, builders and outcomes shared by the table-driven tests. An empty update with
// no step means that the message must pass without any visible effect.
std::vector<Row> editingRows() {
    using FT = FDrawerType;
    // Each of these helpers takes an id and returns a builder that is called later, so the id is
    // captured by value; a reference would dangle once the helper returned.
    const auto clear = [](int id) { return [id](DrawerRig& r) { return simple<FActionClearAll>(r, id); }; };
    const auto del = [](int id) { return [id](DrawerRig& r) { return simple<FActionDelete>(r, id); }; };
    const auto tr = [](int id) {
        return [id](DrawerRig& r) { return simple<FActionTransformGraphic>(r, id); };
    };
    const auto mod = [](int id) {
        return [id](DrawerRig& r) { return simple<FActionModifyGraphic>(r, id); };
    };
    const auto copy = [](int id) { return [id](DrawerRig& r) { return simple<FActionCopy>(r, id); }; };
    const auto sel = [](int id) { return [id](DrawerRig& r) { return simple<FActionSelect>(r, id); }; };
    const auto er = [](int id) { return [id](DrawerRig& r) { return erasure(r, id); }; };
    // Taking delete_end as an example: the update "end" is called, a task of step end is posted,
    // no full redraw is asked for, the graphics are the drawing list, the overlay is empty, no
    // live graphic is shown and the task is marked as a delete. For the step, {} means no task.
    return {
        {T::recterasure_start, er(T::recterasure_start), {"start", {}}},
        // The eraser repaints in z order with the name labels: the drawing list.
        {T::recterasure_doing,
         er(T::recterasure_doing),
         {"doing", FT::doing, false, List::drawing, List::empty, true}},
        {T::recterasure_end,
         er(T::recterasure_end),
         {"end", FT::end, false, List::drawing, List::empty, true}},
        {T::receerasure_drawnecreat,
         er(T::receerasure_drawnecreat),
         {"", FT::reCreate, false, List::drawing, List::empty, true}},
        {T::recterasure_undo,
         er(T::recterasure_undo),
         {"undo", FT::undo, false, List::drawing, List::empty, true}},
        {T::recterasure_redo,
         er(T::recterasure_redo),
         {"redo", FT::redo, false, List::drawing, List::empty, true}},
        {T::recterasure_doing_object_immediately, er(T::recterasure_doing_object_immediately), {"", {}}},
        {T::selected_start, sel(T::selected_start), {"", {}}},
        {T::selected_doing,
         sel(T::selected_doing),
         {"doing", FT::doing, false, List::empty, List::labels, true}},
        {T::selected_end, sel(T::selected_end), {"end", FT::end}},
        {T::selected_selected, sel(T::selected_selected), {"", FT::selected, false, List::drawing}},
        {T::selected_unselect, sel(T::selected_unselect), {"", FT::unSelected, false, List::drawing}},
        {T::clear_all, clear(T::clear_all), {"end", {}, true}},
        {T::clear_undo, clear(T::clear_undo), {"undo", {}, true}},
        {T::clear_redo, clear(T::clear_redo), {"end", {}, true}},
        {T::delete_start, del(T::delete_start), {"", {}}},
        {T::delete_end, del(T::delete_end), {"end", FT::end, false, List::drawing, List::empty, false, true}},
        {T::delete_undo,
         del(T::delete_undo),
         {"undo", FT::undo, false, List::drawing, List::empty, false, true}},
        {T::delete_redo,
         del(T::delete_redo),
         {"redo", FT::redo, false, List::drawing, List::empty, false, true}},
        {T::transformgraphic_start,
         tr(T::transformgraphic_start),
         {"start", FT::transform, false, List::drawing}},
        {T::transformgraphic_doing,
         tr(T::transformgraphic_doing),
         {"doing", FT::transform, false, List::drawing, List::labels, true}},
        {T::transformgraphic_end,
         tr(T::transformgraphic_end),
         {"end", FT::transform, false, List::drawing, List::empty, true}},
        {T::transformgraphic_undo, tr(T::transformgraphic_undo), {"undo", FT::undo, false, List::drawing}},
        {T::transformgraphic_redo, tr(T::transformgraphic_redo), {"redo", FT::redo, false, List::drawing}},
        {T::transformgraphic_invalidate, tr(T::transformgraphic_invalidate), {"", {}}},
        {T::modifygraphic_start, mod(T::modifygraphic_start), {"", {}}},
        {T::modifygraphic_doing,
         mod(T::modifygraphic_doing),
         {"doing", FT::modify, false, List::drawing, List::labels}},
        {T::modifygraphic_end, mod(T::modifygraphic_end), {"", {}}},
        {T::modifygraphic_undo, mod(T::modifygraphic_undo), {"undo", FT::undo, false, List::drawing}},
        {T::modifygraphic_redo, mod(T::modifygraphic_redo), {"redo", FT::redo, false, List::drawing}},
        {T::copy_start, copy(T::copy_start), {"", {}}},
        {T::copy_end,
         [](DrawerRig& r) { return copyEnd(r, T::copy_end); },
         {"end", FT::copy, false, List::drawing}},
        {T::copy_undo, copy(T::copy_undo), {"undo", FT::undo, false, List::drawing}},
        {T::copy_redo, copy(T::copy_redo), {"redo", FT::redo, false, List::drawing}},
    };
}

class EditingDrawersTest : public ::testing::Test {
protected:
    // The global model is reset before and after each test, so settings left by one test cannot
    // change the areas or repaints seen by another.
    void SetUp() override {
        GlobalDataManager::resetForTest();
        KIVDrawerMessageType::initialize();
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

// Every id reaches exactly one drawer and, through it, the update operation and the repaint of
// its step, with the lists of that step.
TEST_F(EditingDrawersTest, EachIdReachesItsUpdateAndItsRepaint) {
    for (const Row& row : editingRows()) {
        // A new rig per row starts with no tasks and no redraw requests, so the counts below
        // belong to this row's message alone.
        DrawerRig rig;
        const QString name = KIVDrawerMessageType::nameOf(row.id);
        int owners = 0;
        for (const auto& drawer : rig.painter.drawers) {
            // Counting the owners catches both an id that nobody handles and one that two drawers
            // claim. In the second case the repaint alone could still look right.
            owners += drawer->handles(row.id) ? 1 : 0;
        }
        EXPECT_EQ(owners, 1) << name.toStdString();

        const Edit made = row.make(rig);
        rig.send(made.message);
        const Expect& e = row.expect;
        // The recorded names are joined, so a message that reached two updates would give
        // "start,doing" and fail, as would one that ran the same update twice.
        EXPECT_EQ(made.spy->calls.join(','), e.update) << name.toStdString();
        EXPECT_EQ(rig.screen.redrawRequests, e.redraw ? 1 : 0) << name.toStdString();
        // This has to be an ASSERT, since front() below is undefined on an empty list. It ends the
        // whole test, so the rows after a failing one are not checked.
        ASSERT_EQ(rig.screen.tasks.size(), e.step ? 1u : 0u) << name.toStdString();
        if (!e.step) {
            continue;
        }
        const auto& task = rig.screen.tasks.front();
        EXPECT_EQ(task.drawerType, *e.step) << name.toStdString();
        EXPECT_EQ(task.graphics.get(), listIn(rig, e.graphics)) << name.toStdString();
        // An empty overlay is judged by its content only, whereas a filled one must be the page's
        // own label list.
        if (e.overlay == List::empty) {
            EXPECT_TRUE(task.overlayGraphics->isEmpty()) << name.toStdString();
        } else {
            EXPECT_EQ(task.overlayGraphics.get(), listIn(rig, e.overlay)) << name.toStdString();
        }
        // A row that is not live demands a null live graphic, even when the builder gave the
        // action one.
        EXPECT_EQ(task.liveGraphic, e.live ? made.live : nullptr) << name.toStdString();
        EXPECT_EQ(task.isDelete, e.isDelete) << name.toStdString();
        EXPECT_FALSE(task.isRemote) << name.toStdString();
        EXPECT_EQ(task.page, rig.page) << name.toStdString();
        EXPECT_EQ(task.paint, QPainter::CompositionMode_Source) << name.toStdString();
        // The rig has no name labels here, so the steps that widen their area by labels have
        // nothing to add and still give the update's own area.
        EXPECT_EQ(task.dirtyRects, std::vector<DirtyRect>{made.area.value_or(DirtyRect(10, 10, 20, 20))})
            << name.toStdString();
    }
}

// An update without area repaints nothing and leaves the content picture alone: re-recording is the
// repaint's work, so a step that changed nothing costs nothing.
TEST_F(EditingDrawersTest, NoAreaNoRepaintAndNoReRecording) {
    for (const Row& row : editingRows()) {
        // Rows without an update have no Spy area to withhold; some of them post a task from
        // another source, such as the bound of the frame.
        if (row.expect.update.isEmpty()) {
            continue;
        }
        DrawerRig rig;
        // The box is on the page, but the picture is then painted white. If a step re-recorded the
        // page, the pixel at (5, 5) would turn green.
        rig.add(box(QRectF(0, 0, 10, 10), Qt::green));
        rig.fillContent(Qt::white);
        const Edit made = row.make(rig);
        // The transform end is covered as well: it can fall back on the action's start area, but
        // this test sets none, so nothing is left to repaint.
        made.spy->result.reset();
        rig.send(made.message);
        const QString name = KIVDrawerMessageType::nameOf(row.id);
        EXPECT_EQ(rig.screen.requests(), 0) << name.toStdString();
        EXPECT_EQ(rig.contentPixel(5, 5), QColor(Qt::white)) << name.toStdString();
    }
}

// The steps that widen their area by the visible name labels, and only those (hidden labels never
// count); a remote doing step widens where the same local step does not.
TEST_F(EditingDrawersTest, AreasAreWidenedByVisibleLabelsAtTheirSteps) {
    // One step sent as local or remote, and whether its area must grow to take in the visible
    // label.
    struct Case {
        int id;
        bool remote;
        bool widened;
    };
    const Case cases[] = {
        {T::transformgraphic_start, false, true},
        {T::transformgraphic_doing, false, false},
        {T::transformgraphic_doing, true, true},
        {T::transformgraphic_end, false, true},
        {T::transformgraphic_undo, false, false},
        {T::transformgraphic_redo, true, false},
        {T::modifygraphic_doing, false, false},
        {T::modifygraphic_doing, true, true},
        {T::modifygraphic_undo, true, false},
        {T::copy_end, false, true},
        {T::copy_undo, false, false},
        {T::delete_end, false, false},
        {T::delete_undo, true, false},
        {T::selected_doing, false, false},
        {T::selected_doing, true, true},
        {T::selected_end, false, true},
        {T::selected_selected, false, true},
        {T::selected_unselect, false, true},
        {T::recterasure_doing, true, false},
        {T::recterasure_end, false, false},
        {T::receerasure_drawnecreat, false, false},
    };
    for (const Case& c : cases) {
        DrawerRig rig;
        // The visible label lies far from the Spy's area, so widening shows clearly: (10, 10, 20,
        // 20) becomes (10, 10, 160, 90). The hidden one sits at the origin and would pull the left
        // and top edges to 0 if it were counted.
        rig.label(QRectF(150, 80, 10, 10));
        rig.label(QRectF(0, 0, 5, 5), false);
        Edit made{};
        // The builder is borrowed from the table. An id listed above must therefore have a row
        // there, or message stays null and the next statement dereferences it.
        for (const Row& row : editingRows()) {
            if (row.id == c.id) made = row.make(rig);
        }
        // The flag is set after building because the table's builders make local messages only.
        made.message->isRemote = c.remote;
        rig.send(made.message);
        const std::string name =
            KIVDrawerMessageType::nameOf(c.id).toStdString() + (c.remote ? " remote" : "");
        ASSERT_EQ(rig.screen.tasks.size(), 1u) << name;
        const DirtyRect own = made.area.value_or(DirtyRect(10, 10, 20, 20));
        const DirtyRect expected = c.widened ? own.united(DirtyRect(150, 80, 160, 90)) : own;
        EXPECT_EQ(rig.screen.tasks[0].dirtyRects, std::vector<DirtyRect>{expected}) << name;
        // The remote flag of the message reaches the task only in the doing steps of transform,
        // modify and select. A remote eraser step, for instance, still posts a task that is not
        // marked remote.
        EXPECT_EQ(rig.screen.tasks[0].isRemote,
                  c.remote && (c.id == T::transformgraphic_doing || c.id == T::modifygraphic_doing ||
                               c.id == T::selected_doing))
            << name;
    }
}

TEST_F(EditingDrawersTest, DrawersStandInTheirFixedOrderAndShareNoId) {
    DrawerRig rig;
    const std::vector<std::type_index> order{
        typeid(FActionTraceDrawer),
        typeid(FActionLineDrawer),
        typeid(FActionArrowLineDrawer),
        typeid(FActionClearAllDrawer),
        typeid(FActionRectErasureDrawer),
        typeid(FActionDeleteDrawer),
        typeid(FActionParallelogramDrawer),
        typeid(FActionCapsuleDrawer),
        typeid(FActionRhombusDrawer),
        typeid(FActionHexagonDrawer),
        typeid(FActionDrawCircleDrawer),
        typeid(FActionDrawTriangleDrawer),
        typeid(FActionDrawRectDrawer),
        typeid(FActionDrawPentagonDrawer),
        typeid(FActionDrawTextDrawer),
        typeid(FActionSelectDrawer),
        typeid(FActionTransformGraphicDrawer),
        typeid(FActionModifyGraphicDrawer),
        typeid(FActionCopyDrawer),
    };
    std::vector<std::type_index> actual;
    // Dereferencing the pointer makes typeid give the class of the drawer object itself, not the
    // base type it is stored as.
    for (const auto& drawer : rig.painter.drawers) actual.emplace_back(typeid(*drawer));
    EXPECT_EQ(actual, order);
    std::set<int> seen;
    for (const auto& drawer : rig.painter.drawers) {
        for (const int id : drawer->handledTypes) {
            // insert reports false for an id already in the set, so this catches an id shared by
            // two drawers as well as one repeated within a single drawer's list.
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " listed twice";
        }
    }
    std::set<int> tabled;
    for (const Row& row : editingRows()) tabled.insert(row.id);
    // The check runs from the table to the drawers only. An id that a drawer handles but the table
    // lacks is not reported here.
    for (const int id : tabled) EXPECT_TRUE(seen.count(id)) << "id " << id << " has no drawer";
}

TEST_F(EditingDrawersTest, ClearAllRepaintsInFullAndLeavesLabelsHiddenOnUndo) {
    DrawerRig rig;
    // A plain action is used instead of a Spy, because this test depends on graphics really being
    // hidden and shown.
    auto empty = std::make_shared<FActionClearAll>(rig.page);
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::clear_all, empty));
    EXPECT_EQ(rig.screen.requests(), 0) << "a clear-all without graphics repaints nothing";

    auto g = rig.add(box(QRectF(0, 0, 10, 10)));
    auto l = rig.label(QRectF(20, 20, 10, 10));
    auto clear = std::make_shared<FActionClearAll>(rig.page);
    // The label is put in the list on purpose, to see what the end step does with it.
    clear->graphics = {g, l};
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::clear_all, clear));
    EXPECT_EQ(rig.screen.redrawRequests, 1);
    EXPECT_TRUE(rig.screen.tasks.empty());
    EXPECT_FALSE(g->visible || l->visible);
    // The end step hides both graphics but drops the label from the action's list. Undo works from
    // that list, which is why it brings back g and leaves the label hidden.
    EXPECT_EQ(clear->graphics, QList<FGraphicPtr>{g});

    rig.send(std::make_shared<FSimpleDrawerMsg>(T::clear_undo, clear));
    EXPECT_EQ(rig.screen.redrawRequests, 2);
    EXPECT_TRUE(g->visible);
    EXPECT_FALSE(l->visible);
    // Redo goes through the same update as the first clearing and hides g again.
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::clear_redo, clear));
    EXPECT_EQ(rig.screen.redrawRequests, 3);
    EXPECT_FALSE(g->visible);
}

// A delete repaints from the drawing list: the graphics in z order, name labels included (the list
// of additions has neither the order nor the labels).
TEST_F(EditingDrawersTest, DeleteRepaintsTheDrawingListInZOrder) {
    DrawerRig rig;
    auto a = rig.add(box(QRectF(0, 0, 10, 10)));
    auto b = rig.add(box(QRectF(5, 5, 10, 10)));
    auto l = rig.label(QRectF(30, 30, 10, 10));
    // The boxes were added as a, b; moving b to the back makes the z order b, a. Without this the
    // two orders would be equal and the test could not tell the lists apart.
    rig.graphics().sendToBack({b});
    auto del = std::make_shared<FActionDelete>(rig.page);
    del->graphics = {a};
    // One action goes through all three steps, so a is hidden, shown and hidden again, which is
    // the state checked at the end.
    for (const int id : {T::delete_end, T::delete_undo, T::delete_redo}) {
        rig.send(std::make_shared<FSimpleDrawerMsg>(id, del));
    }
    ASSERT_EQ(rig.screen.tasks.size(), 3u);
    for (const auto& task : rig.screen.tasks) {
        EXPECT_TRUE(task.isDelete);
        EXPECT_EQ(*task.graphics, (QList<FGraphicPtr>{b, a, l}));
    }
    EXPECT_FALSE(a->visible);
}

// Copies merged into one end message: one task over the union of their areas, on the first copy's
// page; the repaint of that task re-records, not the drawer.
TEST_F(EditingDrawersTest, MergedCopyEndsMakeOneRepaintOverTheUnion) {
    DrawerRig rig;
    auto other = FPage::create();
    std::vector<std::shared_ptr<FAction>> copies;
    const DirtyRect areas[] = {{10, 10, 20, 20}, {50, 0, 60, 5}, {0, 40, 5, 50}};
    // Keeps the copies under their Spy type, since the message's list holds them as plain FAction
    // pointers through which the recorded calls cannot be read.
    std::vector<std::shared_ptr<Spy<FActionCopy>>> spies;
    for (int i = 0; i < 3; ++i) {
        // Only the first copy is on the rig's page, so the page of the task shows which copy it
        // was taken from.
        auto c = std::make_shared<Spy<FActionCopy>>(i == 0 ? rig.page : other);
        c->result = areas[i];
        spies.push_back(c);
        copies.push_back(c);
    }
    spies[1]->result.reset();  // a copy without area adds nothing
    auto shown = rig.add(box(QRectF(0, 0, 4, 4), Qt::green));
    rig.fillContent(Qt::white);
    rig.send(std::make_shared<KIVCopyMsg>(T::copy_end, copies));
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    // The first and third areas, (10, 10, 20, 20) and (0, 40, 5, 50), unite to (0, 10, 20, 50).
    // Had the middle copy's (50, 0, 60, 5) been counted, the result would be (0, 0, 60, 50).
    EXPECT_EQ(rig.screen.tasks[0].dirtyRects, std::vector<DirtyRect>{DirtyRect(0, 10, 20, 50)});
    EXPECT_EQ(rig.screen.tasks[0].page, rig.page);
    // Every copy gets its end update, including the one that returns no area; joining the areas
    // must not skip any of them.
    for (const auto& s : spies) EXPECT_EQ(s->calls.join(','), "end");
    // The green box covers this pixel, so it would no longer be white if the drawer had recorded
    // the page itself.
    EXPECT_EQ(rig.contentPixel(1, 1), QColor(Qt::white));
}

TEST_F(EditingDrawersTest, TransformEndWithoutAreaRepaintsOverItsStartArea) {
    DrawerRig rig;
    auto action = std::make_shared<Spy<FActionTransformGraphic>>(rig.page);
    action->result.reset();
    auto frame = std::make_shared<FGraphicSelected>();
    action->selectedUI = frame;
    // Stands for the place the graphics had when the transform began. At the end step it takes
    // over as the repaint area, because the update returns none.
    action->startDirtyRect = DirtyRect(1, 2, 3, 4);
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::transformgraphic_end, action));
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    EXPECT_EQ(rig.screen.tasks[0].dirtyRects, std::vector<DirtyRect>{DirtyRect(1, 2, 3, 4)});
    EXPECT_EQ(rig.screen.tasks[0].liveGraphic, frame);

    // A doing step joins its area with the start area, but without an area of its own it posts nothing.
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::transformgraphic_doing, action));
    // The count is still one: the start area, though set, is not enough for a doing step.
    EXPECT_EQ(rig.screen.tasks.size(), 1u);
    action->result = DirtyRect(10, 10, 20, 20);
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::transformgraphic_doing, action));
    ASSERT_EQ(rig.screen.tasks.size(), 2u);
    // Both areas are joined so that the old place is repainted along with the new one: (1, 2, 3,
    // 4) and (10, 10, 20, 20) give (1, 2, 20, 20).
    EXPECT_EQ(rig.screen.tasks[1].dirtyRects, std::vector<DirtyRect>{DirtyRect(1, 2, 20, 20)});
}

// An editing step leaves the content picture to the repaint of its task, which re-records its area
// from the drawing list: a drag step no longer re-records the whole page before its repaint does it
// again.
TEST_F(EditingDrawersTest, EditingStepsLeaveTheReRecordingToTheRepaint) {
    DrawerRig rig;
    rig.add(box(QRectF(0, 0, 10, 10), Qt::green));
    auto hidden = rig.add(box(QRectF(20, 0, 10, 10), Qt::green));
    hidden->visible = false;
    rig.label(QRectF(40, 0, 10, 10));
    // Painted after the graphics were added, so the picture knows nothing of them and any
    // recording of the page would show up against the white.
    rig.fillContent(Qt::white);
    auto action = std::make_shared<Spy<FActionModifyGraphic>>(rig.page);
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::modifygraphic_doing, action));
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    EXPECT_EQ(rig.screen.tasks[0].graphics.get(), rig.drawingList());
    // The points fall on the visible box, the hidden box, the label and bare page, in that order.
    // The last one would reveal a picture that was cleared without anything being drawn there.
    for (const QPoint p : {QPoint(5, 5), QPoint(25, 5), QPoint(45, 5), QPoint(100, 50)}) {
        EXPECT_EQ(rig.contentPixel(p.x(), p.y()), QColor(Qt::white)) << p.x();
    }
}

}  // namespace

namespace {

// Applying the hits repaints the page on screen, whichever page the erasure was made on (the painter
// itself lets through only messages of the page on screen; the drawer does not rely on it).
TEST_F(EditingDrawersTest, ErasureHitsRepaintThePageOnScreen) {
    // The rig's page is the one on screen, while the erasure and its hit belong to a second page
    // that is never shown.
    DrawerRig rig;
    auto other = FPage::create();
    auto action = std::make_shared<FActionRectErasure>(other);
    auto peer = FUserInfo::create("peer", FRoleType::participant, "Peer");
    peer->isRemoteMode = true;
    action->userInfo = peer;
    auto hit = box(QRectF(10, 10, 10, 10));
    other->graphicManager->addGraphic(hit);
    action->erasedGraphics = {hit};
    // Sent directly to the drawer, because the painter would not let a message for another page
    // through.
    rig.sendToDrawer(std::make_shared<KIVRectErasureMsg>(T::receerasure_drawnecreat, action));
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    EXPECT_EQ(rig.screen.tasks[0].graphics.get(), rig.drawingList());
    // The task mixes two pages: its graphics come from the page on screen, but its page is the one
    // the erasure was made on.
    EXPECT_EQ(rig.screen.tasks[0].page, other);
    EXPECT_FALSE(hit->visible);

    // With the page manager gone there is no page on screen to take graphics from. The task is
    // still posted, with an empty list.
    rig.screen.pageManager.reset();
    // The first message hid the graphic, so it is made visible again to give the second one
    // something to hide.
    hit->visible = true;
    rig.sendToDrawer(std::make_shared<KIVRectErasureMsg>(T::receerasure_drawnecreat, action));
    ASSERT_EQ(rig.screen.tasks.size(), 2u);
    EXPECT_TRUE(rig.screen.tasks[1].graphics->isEmpty());
}

// Unselecting hides the frame before the page is re-recorded; without a frame nothing happens.
TEST_F(EditingDrawersTest, UnselectHidesTheFrameAndNeedsOne) {
    DrawerRig rig;
    auto select = std::make_shared<FActionSelect>(rig.page);
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::selected_unselect, select));
    // This message carries no action at all, a case the drawer has to accept just like an action
    // without a frame.
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::selected_unselect));
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::selected_selected, select));
    EXPECT_EQ(rig.screen.requests(), 0);

    auto frame = std::make_shared<FGraphicSelected>();
    select->selectedUI = frame;
    rig.send(std::make_shared<FSimpleDrawerMsg>(T::selected_unselect, select));
    // The plain action has no Spy area, so the task below rests on the frame alone, and the frame
    // must still yield an area although the step hides it.
    EXPECT_FALSE(frame->visible);
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    EXPECT_EQ(rig.screen.tasks[0].drawerType, FDrawerType::unSelected);
}

}  // namespace
