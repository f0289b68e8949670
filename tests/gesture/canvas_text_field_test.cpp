/*
 * Opens a text overlay on an offscreen host widget and drives it with synthetic key and focus
 * events, checking placement, growth, the reported focus losses and the state after closing.
 */
#include "ui/canvas_text_field.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWidget>

namespace {

// The real field, offscreen: bounded by its room, Enter adds a line, and only focus losses that
// should commit are reported.
TEST(CanvasTextFieldTest, GrowsWithinItsRoomAddsLinesAndReportsOnlyCommittingFocusLosses) {
    QWidget host;
    host.resize(600, 400);
    host.show();
    TextFieldOverlay overlay(&host);
    int lost = 0;
    overlay.onFocusLost = [&] { ++lost; };
    TextFieldStyle style;
    style.color = Qt::red;
    style.fontPixelSize = 20;
    style.families = {"Arial", "微软雅黑"};
    // The room of 100 pixels starts at x = 500, so it ends exactly at the 600 pixel right edge of
    // the host. The field itself lands at y = 48, two pixels above the requested 50.
    overlay.open(QPointF(500, 50), QSizeF(100, 150), style);
    CanvasTextField* field = overlay.field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->pos(), QPoint(500, 48));
    EXPECT_GE(field->height(), 20) << "one line tall while empty";

    field->setPlainText(QStringLiteral("a line much wider than the room to the canvas edge"));
    EXPECT_LE(field->width(), 100);
    const int oneLine = field->height();
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_TRUE(overlay.text().contains('\n'));
    EXPECT_GT(field->height(), oneLine);
    EXPECT_EQ(lost, 0) << "Enter does not commit";

    // The events are sent straight to the field, so the result does not depend on which window the
    // platform holds active.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(field, &out);
    }
    EXPECT_EQ(lost, 0) << "a context menu or a window switch keeps the field open";
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &out);
    EXPECT_EQ(lost, 1);

    overlay.close();
    // Closing gives up the field, and the text must still be readable as a null or empty string.
    EXPECT_EQ(overlay.field(), nullptr);
    EXPECT_EQ(overlay.text(), QString());
}

}  // namespace
