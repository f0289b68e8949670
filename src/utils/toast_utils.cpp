/*
 * Shows one toast at a time from static state: a guarded pointer to the view, a shown flag and the
 * hiding timer. A call reuses the toast if it still lies on the same parent, otherwise builds a
 * new one, and then starts the timer afresh.
 */
#include "utils/toast_utils.h"

#include <QWidget>

#include "platform/wb_log.h"
#include "ui/toast_view.h"

namespace {
const QString& toastText() {
    static const QString text = QStringLiteral("服务器连接失败");
    return text;
}
}  // namespace

void ToastUtils::showToast(QWidget* context) {
    timer_.reset();
    if (!context) {
        WbLog::log("toast without a screen to show it on");
        return;
    }
    // An entry whose screen went away is no toast any more.
    if (isShown_ && (!overlayEntry_ || overlayEntry_->parentWidget() != context)) removeEntry();
    if (isShown_) {
        overlayEntry_->setText(toastText());
        overlayEntry_->place();
        overlayEntry_->raise();
    } else {
        isShown_ = true;
        overlayEntry_ = new ToastView(toastText(), context);
    }
    TimerSource& timers = timers_ ? *timers_ : TimerSource::standard();
    // A repeat after 2 s replaces the running timer, so the toast goes 5 s after it first
    // appeared.
    timer_ = timers.startSingleShot(kDurationMs, [] {
        removeEntry();
        timer_.reset();
    });
}

bool ToastUtils::isToastShown() { return isShown_ && overlayEntry_; }

ToastView* ToastUtils::toastEntry() { return overlayEntry_.data(); }

void ToastUtils::setTimerSourceForTest(TimerSource* timers) {
    timer_.reset();
    timers_ = timers;
}

void ToastUtils::resetForTest() {
    timer_.reset();
    removeEntry();
}

void ToastUtils::removeEntry() {
    if (overlayEntry_) {
        overlayEntry_->hide();
        overlayEntry_->deleteLater();
    }
    // Cleared at once, so a new toast can be built while the old view still waits for its
    // deletion.
    overlayEntry_.clear();
    isShown_ = false;
}
