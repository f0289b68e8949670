/*
 * Drives a SelectedGraphicController with pointer events and toolbar handlers and checks what
 * comes out: the places of toolbar, panel and wheel, the action history, the records sent to peers
 * and the stack order. ControllerRig registers the controller as a listener of the selection
 * gesture and installs a hand-driven scheduler, so placement shows after frameDrawn(), while
 * queued work waits for drain(). Selections come from a real lasso or, where an exact frame
 * matters, from selectWithFrame(). The stack test also carries the sent records through saver and
 * loader to a second board and compares both boards through undo and redo.
 */
#include "ui/f_whiteboard_selected_graphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "action/f_action_copy.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_undo4_remote.h"
#include "gesture/select_test_support.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/manual_scheduler.h"

using namespace gesturetest;

namespace {

// Position of the selection gesture in the dispatcher's list. The same number activates it and
// fetches it, so a change in the order GestureSet::build() returns must be followed here.
constexpr int kSelectGesture = 14;

// A GestureRig with the controller attached and frames that pass only when a test calls
// scheduler.frameDrawn(). The scheduler is declared before the controller, so it is destroyed
// after it.
struct ControllerRig : GestureRig {
    ManualScheduler scheduler;
    SelectedGraphicController controller;
    std::shared_ptr<FGestureSelect> select;
    explicit ControllerRig(bool withPainter = true) : GestureRig(withPainter) {
        Scheduler::setInstance(&scheduler);
        select = gesture<FGestureSelect>(kSelectGesture);
        // The gesture keeps a raw pointer to the controller, a member of this rig, so no gesture
        // may call its listeners once the rig's members are gone.
        select->listeners.push_back(&controller);
        const auto mounted = [] { return true; };
        controller.frameInit(mounted, mounted, mounted);
    }
    // The order matters: stopping the gesture comes first, then frameDrawn() runs callbacks still
    // waiting while the controller exists, and last the global scheduler pointer is cleared
    // because it points at a member about to be destroyed.
    ~ControllerRig() {
        dispatcher.stopGesture();
        scheduler.frameDrawn();
        Scheduler::setInstance(nullptr);
    }
    // Lassos the whole 400 x 200 canvas with a margin of 5 px. The path ends at (5, 6), next to
    // its start, and the frame drawn afterwards lets the toolbar take its place.
    void selectAll() {
        dispatcher.setActiveGesture(kSelectGesture);
        down(5, 5);
        move(395, 5);
        move(395, 195);
        move(5, 195);
        move(5, 6);
        up(5, 6);
        scheduler.frameDrawn();
    }
    [[nodiscard]] QString colorOf(const FGraphicPtr& g) const {
        return QString::fromStdString(g->getProps()["color"].get<std::string>());
    }
};

// Toolbar placement for a frame on the 400 x 200 canvas at (10, 20); b is the frame's layout
// bound, which exceeds the frame by 8 px (no knob picture).
TEST(SelectedGraphicControllerTest, TheToolbarSitsUnderTheFrameInsideTheCanvas) {
    // Expected vertical placement: under the frame if the toolbar's 56 px fit, else above it, else
    // at the canvas top.
    enum class Y { below, above, top };
    struct Case {
        const char* name;
        DirtyRect frame;
        double x;
        Y y;
    };
    const Case cases[] = {
        {"below, left aligned", DirtyRect(50, 40, 100, 80), 50 + 10, Y::below},
        {"near the bottom: above the frame", DirtyRect(50, 100, 100, 162), 50 + 10, Y::above},
        {"touching the right edge", DirtyRect(300, 40, 392, 80), 400 - 232 + 10, Y::below},
        {"tall frame: at the canvas top", DirtyRect(50, 10, 100, 185), 50 + 10, Y::top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        drawRect(rig, {120, 60}, {150, 90});
        auto s = selectWithFrame(rig, *rig.select, c.frame);
        const DirtyRect b = s->selectedUI->layoutBound();
        // selectWithFrame() assigns selectAction without calling the listeners, so the controller
        // is told by hand.
        rig.controller.onSelected(s, rig.select.get());
        EXPECT_FALSE(rig.controller.toolbarState.value().visible) << "placed after the next frame";
        rig.scheduler.frameDrawn();
        const ControlState t = rig.controller.toolbarState.value();
        EXPECT_TRUE(t.visible);
        // In window pixels, canvas offset 20 included. Frame bottom 80 gives bound bottom 88 and y
        // = 108. Frame 100 to 162 gives a bound of 92 to 170, and 170 + 56 exceeds 200, so the
        // toolbar goes above at 92 - 56 + 20 = 56. Frame 10 to 185 has room on neither side, so y
        // = 20.
        const double y = c.y == Y::below ? b.bottom + 20 : c.y == Y::above ? b.top - 56 + 20 : 20;
        EXPECT_EQ(t.position, QPointF(c.x, y));
        EXPECT_EQ(t.color, QColor(Qt::black).toRgb()) << "the selection's colour";
    }
}

TEST(SelectedGraphicControllerTest, ThePanelIsCentredUnderTheToolbarAndTheWheelBesideIt) {
    ControllerRig rig;
    drawRect(rig, {120, 60}, {150, 90});
    // Widening the drawer from 400 to 800 leaves room for the wheel to the right of the panel.
    GlobalDataManager::instance().drawerWidth = 800;
    GlobalDataManager::instance().drawerHeight = 600;
    auto s = selectWithFrame(rig, *rig.select, DirtyRect(300, 20, 350, 40));
    rig.controller.onSelected(s, rig.select.get());
    rig.scheduler.frameDrawn();
    const QPointF t = rig.controller.toolbarState.value().position;
    rig.controller.onColorClick();
    rig.scheduler.frameDrawn();
    const QPointF p = rig.controller.colorPanelState.value().position;
    // The panel is 250 wide and the toolbar 232, so centring moves it by (232 - 250) / 2 = -9.
    // Vertically it clears the toolbar's 56 px and a gap of 8.
    EXPECT_EQ(p, QPointF(t.x() - 9, t.y() + 56 + 8));
    rig.controller.onShowColorWheel();
    rig.scheduler.frameDrawn();
    EXPECT_EQ(rig.controller.colorWheelState.value().position, QPointF(p.x() + 250 + 8, p.y()));

    // Too close to the right edge: the wheel goes to the panel's left.
    GlobalDataManager::instance().drawerWidth = 500;
    // Asking for the wheel again while it is open places it anew from the present drawer width. To
    // the left it needs its own 182 px and the gap of 8.
    rig.controller.onShowColorWheel();
    rig.scheduler.frameDrawn();
    EXPECT_EQ(rig.controller.colorWheelState.value().position.x(), p.x() - 182 - 8);
}

// Kinds are compared by category, not by exact type: a quadrilateral and a circle match, as do a
// line and an arrow line, but the two groups don't mix. Graphics outside the known categories
// don't match even each other, as the pair of test graphics shows.
TEST(SelectedGraphicControllerTest, TheColourButtonShowsOnlyForOneCategory) {
    // Type 0 stands for the test graphic here; other numbers go to the app's own generator.
    const auto make = [](int type) -> FGraphicPtr {
        if (type == 0) return std::make_shared<actiontest::TestGraphic>();
        return FGraphicAppGenerator::generateGraphic(type);
    };
    struct Case {
        std::vector<int> types;
        bool same;
    };
    const Case cases[] = {
        {{FGraphicType::typeQuadrilateral, FGraphicType::typeCircle}, true},
        {{FGraphicType::typeQuadrilateral, FGraphicType::typeLine}, false},
        {{FGraphicType::typeLine}, true},
        {{FGraphicType::typeLine, FGraphicType::typeArrowLine}, true},
        {{0, 0}, false},
    };
    for (const Case& c : cases) {
        QList<FGraphicPtr> graphics;
        for (int t : c.types) graphics.append(make(t));
        EXPECT_EQ(SelectedGraphicController::areAllTypesSame(graphics), c.same) << c.types.size() << c.types[0];
    }
}

// Without a painter the modify must still enter the history, but the colours on the page and the
// sent records are checked only with one.
TEST(SelectedGraphicControllerTest, PreviewsThenACloseLeaveOneSentModifyWhoseUndoRestoresTheColours) {
    for (bool withPainter : {true, false}) {
        SCOPED_TRACE(withPainter ? "painter" : "no painter");
        ControllerRig rig(withPainter);
        drawRect(rig, {100, 50}, {150, 100});
        rig.selectAll();
        // Counted after the lasso, so whatever drawing and selecting left in the history is
        // already included.
        const size_t before = rig.history().size();
        const auto rect = rig.graphics().at(0);
        rig.controller.onColorClick();
        rig.scheduler.frameDrawn();
        for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) rig.controller.onColorPicked(c);
        EXPECT_EQ(rig.history().size(), before) << "previews leave no history entry";
        // A press outside clears the selection, which closes the panel.
        rig.down(390, 190);
        rig.up(390, 190);
        rig.drain();
        ASSERT_EQ(rig.history().size(), before + 1);
        EXPECT_EQ(rig.history().back()->getType(), FActionType::action_modifygraphic);
        auto modify = std::dynamic_pointer_cast<FActionModifyGraphic>(rig.history().back());
        ASSERT_TRUE(modify);
        // The new properties are kept per graphic under its gid, so the entry can be checked even
        // where nothing is painted.
        EXPECT_EQ(modify->modifiedProps[rect->gid.toStdString()]["color"], "#0000FF")
            << "the colour chosen last";
        if (withPainter) {
            EXPECT_EQ(rig.colorOf(rect), "#0000FF");
            const auto sent = rig.sentTypes();
            EXPECT_EQ(sent.back(), FActionType::action_modifygraphic);
            // One modify among everything sent shows that the three previews stayed local.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), FActionType::action_modifygraphic), 1);
        }
        // Undo must reach back past all previews to black. Had the modify taken its old colour
        // when the panel closed, undo would stop at a preview colour.
        rig.page->actionManager->undoAction();
        rig.drain();
        if (withPainter) {
            EXPECT_EQ(rig.colorOf(rect), "#000000");
        }
    }
}

// Opening the panel must not by itself count as a choice: clearing the selection closes it, and
// with no colour picked there is nothing to record.
TEST(SelectedGraphicControllerTest, ClosingThePanelWithoutAPreviewRecoloursNothing) {
    ControllerRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.selectAll();
    const size_t before = rig.history().size();
    rig.controller.onColorClick();
    rig.scheduler.frameDrawn();
    rig.select->unSelectedAll();
    rig.drain();
    EXPECT_EQ(rig.history().size(), before);
    EXPECT_EQ(rig.colorOf(rig.graphics().at(0)), "#000000");
}

TEST(SelectedGraphicControllerTest, CopyShiftsTheCopiesAndSelectsThem) {
    ControllerRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    // A second graphic from another tool, so that the copy has to handle a mixed selection of two.
    rig.dispatcher.setActiveGesture(9);
    rig.down(200, 100);
    rig.move(201, 100);
    rig.move(240, 100);
    rig.up(240, 100);
    rig.drain();
    rig.selectAll();
    const auto sources = rig.graphics();
    ASSERT_EQ(sources.size(), 2u);
    const size_t before = rig.history().size();
    rig.controller.onCopyClick();
    rig.drain();
    rig.scheduler.frameDrawn();
    // One entry covers both copies, and selecting them afterwards adds none.
    ASSERT_EQ(rig.history().size(), before + 1);
    auto copy = std::dynamic_pointer_cast<FActionCopy>(rig.history().back());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->copies.size(), 2);
    // Copies are matched to sources by index, so this also checks that the copy keeps the sources'
    // order. Each is shifted by 50 px right and down.
    for (int i = 0; i < 2; ++i) {
        const DirtyRect a = sources[static_cast<size_t>(i)]->getBound();
        const DirtyRect b = copy->copies[i]->getBound();
        EXPECT_NEAR(b.left - a.left, 50, 1e-6);
        EXPECT_NEAR(b.top - a.top, 50, 1e-6);
    }
    ASSERT_TRUE(rig.select->selectAction);
    // The lists hold shared pointers, so equality means the very copies are selected, not graphics
    // that look like them.
    EXPECT_EQ(rig.select->selectAction->selectedList, copy->copies);
    EXPECT_TRUE(rig.controller.toolbarState.value().visible);
    EXPECT_EQ(rig.sentTypes().back(), FActionType::action_copy);
}

TEST(SelectedGraphicControllerTest, DeleteFrontAndBackEndTheSelectionAndHideTheToolbar) {
    for (const char* command : {"delete", "top", "bottom"}) {
        SCOPED_TRACE(command);
        ControllerRig rig;
        drawRect(rig, {100, 50}, {150, 100});
        rig.selectAll();
        ASSERT_TRUE(rig.controller.toolbarState.value().visible);
        // As a std::string the command is compared by its text, not by pointer. The handlers are
        // callable members, so the conditional picks one and the trailing parentheses call it.
        const std::string c = command;
        (c == "delete" ? rig.controller.onDeleteClick : c == "top" ? rig.controller.onTopClick
                                                                   : rig.controller.onBottomClick)();
        rig.drain();
        rig.scheduler.frameDrawn();
        EXPECT_EQ(rig.select->selectAction, nullptr);
        EXPECT_FALSE(rig.controller.toolbarState.value().visible);
        if (c == "delete") {
            // A deleted graphic stays in the drawing list and is only made invisible, which is why
            // at(0) still finds it.
            EXPECT_FALSE(rig.graphics().at(0)->visible);
            EXPECT_EQ(rig.history().back()->getType(), FActionType::action_delete);
        }
    }
}

// A second board of the session: every record the rig's board sends is applied on it live.
struct SecondBoard {
    // Its queue is held as well, so a record takes effect on this board only at the drain() in
    // apply().
    testsupport::TestBoard board{testsupport::BoardBuilder().heldQueue()};
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;
    // Index of the first sent record not yet applied; it lets catchUp() be called repeatedly
    // without applying a record twice.
    size_t applied = 0;
    qint64 ts = 1'700'000'000'000;

    void catchUp(ControllerRig& rig) {
        for (; applied < rig.listener->sent.size(); ++applied) apply(rig.listener->sent[applied].action);
    }
    // Passes the action through its saved form instead of sharing the object, so the second board
    // sees only what the record carries. The time grows by 50 ms per record to keep them in order.
    void apply(const FActionPtr& action) {
        ts += 50;
        const ordered_json envelope = saver.saveAction4Remote(action, ts);
        loader.loadDataForAsync(envelope, board.pageManager, true);
        board.drain();
    }
    // The rig's undo (or redo) of its last action, and the record the board sends for it.
    void undoOnBoth(ControllerRig& rig, bool undo) {
        // The undo or redo record is built by hand from the id in the local result and goes
        // straight to apply(), not through the listener's list. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        FActionPtr remote;
        if (undo) {
            const auto result = rig.page->actionManager->undoAction();
            ASSERT_TRUE(result.success);
            auto u = std::make_shared<FActionUndo4Remote>(rig.page);
            u->undoActionId = result.getUndoActionId();
            remote = u;
        } else {
            const auto result = rig.page->actionManager->redoAction();
            ASSERT_TRUE(result.success);
            auto r = std::make_shared<FActionRedo4Remote>(rig.page);
            r->redoActionId = result.getRedoActionId();
            remote = r;
        }
        remote->userInfo = rig.me;
        // Each apply() advances ts, so an undo and the redo after it get different ids.
        remote->id = QStringLiteral("r_%1").arg(ts);
        rig.drain();
        apply(remote);
    }
};

// The stack from back to front by the names of the graphics (frames and labels left out).
std::string stackOf(const FPagePtr& page, const std::map<QString, char>& names) {
    // Graphics are looked up by gid, so the letters given on the first board also name their
    // counterparts on the second.
    std::string out;
    for (const auto& g : page->graphicManager->drawingList) {
        const auto it = names.find(g->gid);
        if (it != names.end()) out += it->second;
    }
    return out;
}

// Four squares A B C D side by side, drawn in that order. A selection (which lifts its graphics
// over the others while it stands) is brought to the front or sent to the back with the toolbar;
// undo gives back the order from before the command, redo the command's, on this board and on a
// board that applies the records.
TEST(SelectedGraphicControllerTest, UndoOfAStackCommandGivesBackTheOrderFromBeforeIt) {
    struct Case {
        std::string selected;
        bool toFront;
        std::string after;
    };
    // Both the moved and the remaining graphics keep their relative order: A and C to the front
    // turn ABCD into BDAC. Bringing D to the front changes nothing, yet its undo and redo must
    // work too.
    const Case cases[] = {
        {"B", true, "ACDB"},  {"C", false, "CABD"}, {"D", true, "ABCD"},
        {"AC", true, "BDAC"}, {"BD", false, "BDAC"}, {"AC", false, "ACBD"},
    };
    const double left[] = {20, 100, 180, 260};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected + (c.toFront ? " to the front" : " to the back"));
        ControllerRig rig;
        SecondBoard peer;
        for (double x : left) drawRect(rig, {x, 50}, {x + 40, 100});
        std::map<QString, char> names;
        const auto drawn = rig.graphics();
        ASSERT_EQ(drawn.size(), 4u);
        // Drawing order is z order here, so A is the backmost.
        for (int i = 0; i < 4; ++i) names[drawn[static_cast<size_t>(i)]->gid] = static_cast<char>('A' + i);
        peer.catchUp(rig);
        ASSERT_EQ(stackOf(peer.board.page, names), "ABCD");

        // A lasso of one leg around each selected square, the legs joined by bars above the squares
        // between them.
        rig.dispatcher.setActiveGesture(kSelectGesture);
        // The graphics span y = 50 to 100, so the top and the joining bar pass above them and the
        // legs end below.
        const double top = 30;
        const double bar = 38;
        const double bottom = 115;
        // Along the top to the last leg, then back along the bottoms, up and down between the legs.
        const auto legLeft = [&](size_t i) { return left[c.selected[i] - 'A'] - 15; };
        // A leg reaches 15 px beyond each side of a graphic 40 px wide. With gaps of 40 px it
        // stays 25 px away from the neighbour.
        const auto legRight = [&](size_t i) { return left[c.selected[i] - 'A'] + 55; };
        const size_t last = c.selected.size() - 1;
        std::vector<QPointF> path{{legLeft(0), top}, {legRight(last), top}, {legRight(last), bottom}};
        // Counts down from the last leg to the first. For "AC" the path runs (5, 30), (235, 30),
        // (235, 115), (165, 115), (165, 38), (75, 38), (75, 115), (5, 115), and closes near (5,
        // 31); B, from x = 100 to 140, stays outside.
        for (size_t i = last + 1; i-- > 0;) {
            path.push_back({legLeft(i), bottom});
            if (i > 0) path.insert(path.end(), {{legLeft(i), bar}, {legRight(i - 1), bar}, {legRight(i - 1), bottom}});
        }
        path.push_back({legLeft(0), top + 1});
        rig.down(path[0].x(), path[0].y());
        for (size_t i = 1; i < path.size(); ++i) rig.move(path[i].x(), path[i].y());
        rig.up(path.back().x(), path.back().y());
        rig.scheduler.frameDrawn();
        ASSERT_TRUE(rig.select->selectAction);
        std::string caught;
        for (const auto& g : rig.select->selectAction->selectedList) caught += names.at(g->gid);
        // Sorted because only the set of caught graphics matters here, not their order in the
        // selection.
        std::sort(caught.begin(), caught.end());
        ASSERT_EQ(caught, c.selected);

        (c.toFront ? rig.controller.onTopClick : rig.controller.onBottomClick)();
        rig.drain();
        rig.scheduler.frameDrawn();
        peer.catchUp(rig);
        EXPECT_EQ(stackOf(rig.page, names), c.after);
        EXPECT_EQ(stackOf(peer.board.page, names), c.after);

        peer.undoOnBoth(rig, true);
        EXPECT_EQ(stackOf(rig.page, names), "ABCD") << "undone";
        EXPECT_EQ(stackOf(peer.board.page, names), "ABCD") << "undone on the second board";

        peer.undoOnBoth(rig, false);
        EXPECT_EQ(stackOf(rig.page, names), c.after) << "redone";
        EXPECT_EQ(stackOf(peer.board.page, names), c.after) << "redone on the second board";
    }
}

// Text that is no colour and a value that is no text both give nullopt instead of a default
// colour. Eight hex digits are read with alpha first, so "#FF00FF00" is opaque green.
TEST(SelectedGraphicControllerTest, AnUnreadableColourEntryGivesNoColour) {
    EXPECT_EQ(SelectedGraphicController::colorOfProperty({{"color", "not a colour"}}), std::nullopt);
    EXPECT_EQ(SelectedGraphicController::colorOfProperty({{"color", true}}), std::nullopt);
    EXPECT_EQ(SelectedGraphicController::colorOfProperty({{"color", "#FF00FF00"}}), QColor(0, 255, 0));
}

}  // namespace
