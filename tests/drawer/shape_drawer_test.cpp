/*
 * Sends a ShapeActionDrawerOf one message per step and checks three results: the update the spying
 * action received, the repaint task posted to the screen and the pixels of the content picture. A
 * ShapeRig holds the painter, the action with its shape, and a shown and a hidden label; run()
 * wraps the action in a message and hands it to the drawer. The table test builds a new rig for
 * each row, because calls, tasks and recorded pixels pile up in a rig. Other tests cover an empty
 * area, another invalidate setting and foreign action types.
 */
#include <gtest/gtest.h>

#include "action/f_action.h"
#include "drawer/drawer_test_support.h"
#include "message/f_simple_drawer_msg.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

using namespace drawertest;

namespace {

// A drawing action with the two fields the shape drawers read.
class ShapeAction : public FAction {
public:
    using FAction::FAction;
    FGraphicPtr graphic;
    FGraphicPtr nameLabel;
    [[nodiscard]] int getType() const override { return 17; }
};

// steps() hands these ids to the drawer and run() puts them in the messages, so the values only
// have to agree between the two and differ from each other.
enum Id { kStart = 1001, kDoing, kEnd, kUndo, kRedo, kInvalidate, kLabel };

ShapeActionDrawer::Steps steps(FDrawerType invalidateStep = FDrawerType::invalidate, bool own = false) {
    ShapeActionDrawer::Steps s;
    s.start = kStart;
    s.doing = kDoing;
    s.end = kEnd;
    s.undo = kUndo;
    s.redo = kRedo;
    s.invalidate = kInvalidate;
    s.nameLabel = kLabel;
    s.invalidateStep = invalidateStep;
    s.ownInvalidateUpdate = own;
    return s;
}

struct ShapeRig : DrawerRig {
    ShapeActionDrawerOf<ShapeAction> drawer{&painter, steps()};
    std::shared_ptr<Spy<ShapeAction>> action = std::make_shared<Spy<ShapeAction>>(page);
    std::shared_ptr<testsupport::BoxGraphic> visibleLabel = label(QRectF(150, 80, 10, 10));
    std::shared_ptr<testsupport::BoxGraphic> hiddenLabel = label(QRectF(0, 0, 5, 5), false);

    ShapeRig() {
        action->graphic = box(QRectF(10, 10, 10, 10), Qt::green);
        // The action's own label, already taken off the page as an invalidation does.
        action->nameLabel = box(QRectF(100, 0, 10, 10), Qt::blue, FGraphic::kindNameLabel);
        // Hidden, yet its area still counts for the invalidate step: the shape at 10,10 to 20,20
        // joined with this label at 100,0 to 110,10 gives the 10,0 to 110,20 expected in the
        // table.
        action->nameLabel->visible = false;
        fillContent(Qt::white);
    }
    void run(ShapeActionDrawer& d, int id, bool remote = false) {
        auto message = std::make_shared<FSimpleDrawerMsg>(id, action);
        message->isRemote = remote;
        d.doingWithMessage(message);
    }
};

TEST(ShapeDrawerTest, EachStepUpdatesWidensRecordsAndPostsAsItShould) {
    using FT = FDrawerType;
    struct Case {
        const char* name;
        int id;
        bool remote;
        QString update;
        FT step;
        bool liveIsShape;
        bool labelsOverlay;
        bool drawingList;
        std::vector<DirtyRect> dirty;
        bool recorded;
    };
    const DirtyRect own(10, 10, 20, 20);
    // The shape's area joined with the shown label at 150,80 to 160,90. The hidden label at 0,0
    // adds nothing, or the left and top edges would be 0.
    const DirtyRect widened(10, 10, 160, 90);
    const Case cases[] = {
        {"start", kStart, false, "start", FT::start, true, false, false, {own}, false},
        {"doing", kDoing, false, "doing", FT::doing, true, true, false, {own}, false},
        {"remote doing", kDoing, true, "doing", FT::doing, true, true, false, {widened}, false},
        {"end", kEnd, false, "end", FT::end, true, false, false, {widened}, true},
        {"undo", kUndo, false, "undo", FT::undo, false, false, true, {own}, false},
        {"redo", kRedo, true, "redo", FT::redo, false, false, true, {own}, false},
        {"invalidate",
         kInvalidate,
         false,
         "undo",
         FT::invalidate,
         false,
         false,
         true,
         {{10, 0, 110, 20}},
         false},
        {"name label", kLabel, false, "", FT::addName, false, true, false, {{150, 80, 160, 90}}, false},
    };
    for (const Case& c : cases) {
        ShapeRig rig;
        rig.run(rig.drawer, c.id, c.remote);
        EXPECT_EQ(rig.action->calls.join(','), c.update) << c.name;
        // An ASSERT, because the next line reads tasks[0], which does not exist when nothing was
        // posted.
        ASSERT_EQ(rig.screen.tasks.size(), 1u) << c.name;
        const auto& task = rig.screen.tasks[0];
        EXPECT_EQ(task.drawerType, c.step) << c.name;
        EXPECT_EQ(task.liveGraphic, c.liveIsShape ? rig.action->graphic : nullptr) << c.name;
        // Compares addresses: the task has to carry the page's own label list or the shared empty
        // one, and an equal copy would fail.
        EXPECT_EQ(task.overlayGraphics.get(),
                  c.labelsOverlay ? rig.nameLabels() : FRedrawModel::emptyList().get())
            << c.name;
        EXPECT_EQ(task.graphics.get(), c.drawingList ? rig.drawingList() : FRedrawModel::emptyList().get())
            << c.name;
        // The redo row is also sent as remote but expects a task without the flag; among these
        // rows only the doing step passes it on.
        EXPECT_EQ(task.isRemote, c.remote && c.id == kDoing) << c.name;
        EXPECT_FALSE(task.isDelete) << c.name;
        EXPECT_EQ(task.page, rig.page) << c.name;
        EXPECT_EQ(task.dirtyRects, c.dirty) << c.name;
        // The end step records the shape; nothing else records, and labels never enter the content
        // (the painter paints them over every frame).
        EXPECT_EQ(rig.contentPixel(15, 15), c.recorded ? QColor(Qt::green) : QColor(Qt::white)) << c.name;
        EXPECT_EQ(rig.contentPixel(155, 85), QColor(Qt::white)) << c.name;
        EXPECT_EQ(rig.contentPixel(2, 2), QColor(Qt::white))
            << c.name << ": a hidden label is never recorded";
    }
}

TEST(ShapeDrawerTest, WithoutAreaNothingIsRecordedOrPosted) {
    for (const int id : {kStart, kDoing, kEnd, kUndo, kRedo, kInvalidate}) {
        ShapeRig rig;
        // Without a result the action reports no changed area. The message is remote so that the
        // doing step, which then adds the shown label's area, must still post nothing.
        rig.action->result.reset();
        rig.run(rig.drawer, id, true);
        EXPECT_TRUE(rig.screen.tasks.empty()) << id;
        EXPECT_EQ(rig.contentPixel(15, 15), QColor(Qt::white)) << id;
    }
    ShapeRig rig;
    rig.visibleLabel->visible = false;
    rig.run(rig.drawer, kLabel);
    EXPECT_TRUE(rig.screen.tasks.empty()) << "every label hidden: nothing to repaint";
}

TEST(ShapeDrawerTest, TheKindDecidesTheInvalidateUpdateAndStep) {
    ShapeRig rig;
    ShapeActionDrawerOf<ShapeAction> circleLike(&rig.painter, steps(FDrawerType::end, true));
    rig.run(circleLike, kInvalidate);
    EXPECT_EQ(rig.action->calls.join(','), "invalidate");
    ASSERT_EQ(rig.screen.tasks.size(), 1u);
    EXPECT_EQ(rig.screen.tasks[0].drawerType, FDrawerType::end);
    EXPECT_EQ(rig.screen.tasks[0].liveGraphic, nullptr);
}

TEST(ShapeDrawerTest, ActionsOfAnotherKindAreIgnored) {
    ShapeRig rig;
    class Other : public FAction {
    public:
        using FAction::FAction;
        [[nodiscard]] int getType() const override { return 19; }
    };
    rig.drawer.doingWithMessage(std::make_shared<FSimpleDrawerMsg>(kEnd, std::make_shared<Other>(rig.page)));
    rig.drawer.doingWithMessage(std::make_shared<FSimpleDrawerMsg>(kEnd));
    EXPECT_TRUE(rig.screen.tasks.empty());
}

}  // namespace
