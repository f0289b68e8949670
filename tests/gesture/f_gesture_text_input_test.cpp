/*
 * Tests text entry through a field laid over the canvas: a press opens a field, and another press,
 * a tool switch, a focus loss or a direct call to finishTextInput ends it. Fake fields replace the
 * real overlay and write what happens to them into shared records, which stay readable once a
 * field is gone. A manual scheduler makes the next frame an explicit step, because focus is given
 * only then. Committed text is checked as a graphic, in the history and among the sent actions.
 */
#include "gesture/f_gesture_text_input.h"

#include <gtest/gtest.h>

#include "action/f_action_draw_text.h"
#include "gesture/gesture_test_support.h"
#include "graphic/f_graphic_text.h"
#include "platform/manual_scheduler.h"
#include "support/test_support.h"

using namespace gesturetest;

namespace {

constexpr int kText = 13;

// Every field the gesture opens, with what it was opened with; the records outlive the fields.
struct FakeFields {
    struct Record {
        QPointF position;
        QSizeF maxSize;
        TextFieldStyle style;
        // Tests write here to stand for typing; the field returns it as its text.
        QString typed;
        bool closed = false;
        int focused = 0;
        // Points at the live field's callback and is null once that field is destroyed, so a test
        // can tell whether calling it is possible.
        std::function<void()>* onFocusLost = nullptr;
    };
    struct Field : TextOverlay {
        std::shared_ptr<Record> r;
        explicit Field(std::shared_ptr<Record> rec) : r(std::move(rec)) { r->onFocusLost = &onFocusLost; }
        ~Field() override { r->onFocusLost = nullptr; }
        void open(QPointF p, QSizeF m, const TextFieldStyle& s) override {
            r->position = p;
            r->maxSize = m;
            r->style = s;
        }
        [[nodiscard]] QString text() const override { return r->typed; }
        void focus() override { ++r->focused; }
        // Taking a focused field away moves the focus: a field still wired reports it.
        void close() override {
            // Recorded before the callback runs, so the field already counts as closed if the
            // callback enters the gesture again.
            r->closed = true;
            // Called synchronously from within close: a commit that closes its field without first
            // unhooking this callback would be entered a second time.
            if (onFocusLost) onFocusLost();
        }
    };
    std::vector<std::shared_ptr<Record>> fields;
    TextOverlayFactory factory() {
        // Captures this object, so it has to stay in place for as long as the gesture can open
        // fields.
        return [this](QObject*) {
            fields.push_back(std::make_shared<Record>());
            return std::make_unique<Field>(fields.back());
        };
    }
};

struct TextRig : GestureRig {
    FakeFields fake;
    ManualScheduler scheduler;
    std::shared_ptr<FGestureTextInput> text;
    explicit TextRig(bool withPainter = true) : GestureRig(withPainter) {
        // The scheduler is a member but is installed globally, so the destructor has to uninstall
        // it.
        Scheduler::setInstance(&scheduler);
        text = gesture<FGestureTextInput>(kText);
        text->overlayFactory = fake.factory();
        text->color = Qt::red;
        text->size = 36;
        dispatcher.setActiveGesture(kText);
    }
    ~TextRig() {
        // Runs before the members are destroyed, so a field that is still open can end while the
        // fakes and the scheduler exist.
        dispatcher.stopGesture();
        Scheduler::setInstance(nullptr);
    }
    // Opens a field at canvas (x, y) and types into it.
    std::shared_ptr<FakeFields::Record> typeAt(double x, double y, const QString& s) {
        down(x, y);
        up(x, y);
        // Lets the pending focus request run before text is entered.
        scheduler.frameDrawn();
        fake.fields.back()->typed = s;
        return fake.fields.back();
    }
    [[nodiscard]] std::vector<FGraphicTextPtr> texts() const {
        std::vector<FGraphicTextPtr> out;
        for (const auto& g : graphics())
            if (auto t = std::dynamic_pointer_cast<FGraphicText>(g)) out.push_back(t);
        return out;
    }
};

TEST(FGestureTextInputTest, AClickWithoutTypingThenAClickElsewhereCreatesNothing) {
    TextRig rig;
    rig.down(50, 50);
    rig.up(50, 50);
    // The press alone closes the first field and opens the second; no up is needed.
    rig.down(200, 120);
    ASSERT_EQ(rig.fake.fields.size(), 2u);
    EXPECT_TRUE(rig.fake.fields[0]->closed);
    EXPECT_FALSE(rig.fake.fields[1]->closed);
    // The field is placed in the coordinates of the surrounding view, so the rig's offset is added
    // to the canvas position.
    EXPECT_EQ(rig.fake.fields[1]->position, QPointF(200 + GestureRig::kOffX, 120 + GestureRig::kOffY));
    EXPECT_TRUE(rig.history().empty());
    // No frame was drawn while the first field was open, so its focus request is still outstanding
    // here and must not reach the closed field.
    rig.scheduler.frameDrawn();
    EXPECT_EQ(rig.fake.fields[1]->focused, 1) << "the new field gets the focus after the next frame";
    EXPECT_EQ(rig.fake.fields[0]->focused, 0);
}

TEST(FGestureTextInputTest, CommittedTextKeepsTheSizeShownInTheField) {
    struct Case {
        const char* name;
        bool infinite;
        int drawerHeight;
        double fieldPx;
        double fontSize;
    };
    // The stored size times the canvas height gives the pixels shown in the field: 36 / 918 * 918
    // = 36, 36 / 1080 * 1080 = 36, and 36 / 918 * 459 = 18. On the half-height canvas the field is
    // therefore smaller while the stored size is the same.
    for (const Case& c : {Case{"bounded", false, 918, 36, 36.0 / 918}, Case{"infinite", true, 1080, 36, 36.0 / 1080},
                          Case{"bounded, lower canvas", false, 459, 18, 36.0 / 918}}) {
        SCOPED_TRACE(c.name);
        TextRig rig;
        auto& g = GlobalDataManager::instance();
        // Set before the press, because the field's font size is worked out from these values when
        // it opens.
        g.isInfinity = c.infinite;
        g.drawerHeight = c.drawerHeight;
        auto field = rig.typeAt(40, 30, "Hi\nthere");
        EXPECT_DOUBLE_EQ(field->style.fontPixelSize, c.fieldPx);
        EXPECT_EQ(field->style.families, (QStringList{"Arial", "微软雅黑"}));
        rig.down(300, 150);  // commits, opens another
        rig.drain();
        const auto texts = rig.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->getProps()["text"], "Hi\nthere");
        EXPECT_DOUBLE_EQ(texts[0]->fontSize, c.fontSize);
        // Positions are stored as fractions of the canvas: x of its width of 400, so 40 becomes
        // 0.1, and y of the drawer height.
        EXPECT_NEAR(texts[0]->nameLabelStartPoint.x(), 40.0 / 400, 1e-12);
        EXPECT_NEAR(texts[0]->nameLabelStartPoint.y(), 30.0 / c.drawerHeight, 1e-12);
        ASSERT_EQ(rig.history().size(), 1u);
        EXPECT_EQ(rig.history()[0]->getType(), 67);
        EXPECT_EQ(rig.sentTypes(), std::vector<int>{67});
    }
}

TEST(FGestureTextInputTest, TheFieldGetsTheRoomToTheCanvasEdgeButAlwaysOneLineAndSomeWidth) {
    TextRig rig;
    rig.down(300, 50);  // 100 px left of the right edge
    // The canvas is 400 x 200 here, so a press at (300, 50) leaves 100 to the right and 150 below.
    EXPECT_DOUBLE_EQ(rig.fake.fields.back()->maxSize.width(), 100);
    EXPECT_DOUBLE_EQ(rig.fake.fields.back()->maxSize.height(), 150);
    rig.down(399, 199);  // at the corner
    const QSizeF room = rig.fake.fields.back()->maxSize;
    const double fontPx = rig.text->screenFontSize();
    // Only 1 px is left in either direction, so the minimum applies: one font size in height and
    // two in width.
    EXPECT_GE(room.height(), fontPx);
    EXPECT_GE(room.width(), 2 * fontPx);
}

TEST(FGestureTextInputTest, ACommitEndsTheFieldOnceEvenWhenClosingItReportsAFocusLoss) {
    TextRig rig;
    auto field = rig.typeAt(40, 30, "once");
    // Switching stops the old tool twice, and closing the field can report a focus loss as well,
    // so several paths could commit. The history must still hold one entry.
    rig.dispatcher.setActiveGesture(3);  // tool switch commits (stop twice)
    EXPECT_TRUE(field->closed);
    EXPECT_EQ(rig.history().size(), 1u);
    EXPECT_FALSE(rig.text->isEditing);
    EXPECT_EQ(rig.text->overlayEntry, nullptr);
}

TEST(FGestureTextInputTest, AFocusLossCommitsAndACommitWithoutPageDiscardsWithALog) {
    {
        TextRig rig;
        auto field = rig.typeAt(40, 30, "focus");
        // Two conditions: the field still exists, and the gesture has hooked its callback.
        ASSERT_TRUE(field->onFocusLost && *field->onFocusLost);
        (*field->onFocusLost)();
        EXPECT_EQ(rig.texts().size(), 1u);
        EXPECT_FALSE(rig.text->isEditing);
    }
    {
        TextRig rig;
        rig.typeAt(40, 30, "lost");
        // Taken away after typing, so the commit has text but nowhere to put it.
        rig.text->page = nullptr;
        testsupport::LogCapture logs;
        rig.text->finishTextInput();
        EXPECT_TRUE(logs.contains("---f text discarded, no page: lost"));
        // Editing ends even though no graphic was created, so the gesture is not left stuck in the
        // lost field.
        EXPECT_FALSE(rig.text->isEditing);
        EXPECT_TRUE(rig.texts().empty());
    }
}

}  // namespace
