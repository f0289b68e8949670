/*
 * Tests two kinds of on-screen notice. The toast lives in static state shared by the whole program
 * and ends by a timer, so its fixture installs a manual clock and clears everything afterwards.
 * The banner is an ordinary child widget that stays until its message is taken away.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

#include "manual_timer_source.h"
#include "support/test_support.h"
#include "ui/alert_banner.h"
#include "ui/toast_view.h"
#include "utils/alert_message.h"
#include "utils/toast_utils.h"

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToastUtils::setTimerSourceForTest(&timers);
        screen.resize(800, 600);
    }
    void TearDown() override {
        // The toast is dropped while its timer source is still installed; then the pointer to the
        // source is cleared before the member is destroyed.
        ToastUtils::resetForTest();
        ToastUtils::setTimerSourceForTest(nullptr);
    }

    ManualTimerSource timers;
    QWidget screen;
};

TEST_F(ToastTest, ShowsForThreeSecondsCentred) {
    ToastUtils::showToast(&screen);
    ASSERT_TRUE(ToastUtils::isToastShown());
    ToastView* toast = ToastUtils::toastEntry();
    EXPECT_EQ(toast->text(), QStringLiteral("服务器连接失败"));
    EXPECT_EQ(toast->parentWidget(), &screen);
    EXPECT_EQ(toast->geometry().center(), QRect(0, 0, 800, 600).center());
    timers.advance(2999);
    EXPECT_TRUE(ToastUtils::isToastShown());
    timers.advance(1);
    EXPECT_FALSE(ToastUtils::isToastShown());
}

// The second call comes at 2000 ms. Without a restart the toast would end at 3000; with it, it
// lasts until 5000, and no timer of the first call is left over.
TEST_F(ToastTest, ARepeatKeepsOneToastAndRestartsItsTime) {
    ToastUtils::showToast(&screen);
    ToastView* first = ToastUtils::toastEntry();
    timers.advance(2000);
    ToastUtils::showToast(&screen);
    EXPECT_EQ(ToastUtils::toastEntry(), first);
    EXPECT_EQ(screen.findChildren<ToastView*>().size(), 1);
    timers.advance(2999);
    EXPECT_TRUE(ToastUtils::isToastShown());
    timers.advance(1);
    EXPECT_FALSE(ToastUtils::isToastShown());
    EXPECT_EQ(timers.liveTimers(), 0);
}

TEST_F(ToastTest, AToastWhoseScreenWentAwayIsReplaced) {
    auto other = std::make_unique<QWidget>();
    ToastUtils::showToast(other.get());
    // Deleting the screen deletes the toast as its child, so the static entry must not be used as
    // if it still existed.
    other.reset();
    ToastUtils::showToast(&screen);
    ASSERT_TRUE(ToastUtils::isToastShown());
    EXPECT_EQ(ToastUtils::toastEntry()->parentWidget(), &screen);
}

TEST(AlertBannerTest, ShowsTheMessageAndAsksToBeDismissed) {
    QWidget screen;
    screen.resize(500, 400);
    screen.show();
    // Declared after its parent, so it is destroyed first and the parent does not try to delete a
    // stack object.
    AlertBanner banner(&screen);
    EXPECT_TRUE(banner.isHidden());
    const QString text =
        QStringLiteral("当前白板由较新版本的 App 发起，您仍可继续使用，但部分功能可能存在兼容问题。");
    banner.setMessage(AlertMessage::warning(text));
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), text);
    EXPECT_LE(banner.width(), screen.width());
    EXPECT_NEAR(banner.geometry().center().x(), screen.width() / 2, 1);
    EXPECT_LT(banner.y(), 40);
    // The banner has to follow when its parent shrinks, with no new message set.
    screen.resize(300, 400);
    EXPECT_LE(banner.geometry().right(), 300);
    QSignalSpy dismissed(&banner, &AlertBanner::closeRequested);
    banner.closeButton()->click();
    EXPECT_EQ(dismissed.count(), 1);
    // A click merely emits the request; an empty message is what hides the banner here.
    banner.setMessage(std::nullopt);
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(AlertMessage::warning("x").color, QColor(0xFF, 0xC1, 0x07));
}

}  // namespace
