/*
 * Runs a timer loop that hides and deletes name labels once they have gone stale. Single-shot
 * timers alternate between _run(), which looks for expired labels, and afterPause(), which ends
 * the loop if the list is empty. handledGids carries over from pass to pass, so a label whose
 * delete is still pending is not deleted twice. The label list is borrowed and must outlive the
 * loop.
 */
#include "graphic/name_label_checker.h"

#include <exception>

#include "action/f_action_app_generator.h"
#include "action/f_action_delete.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_name_label.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"
#include "platform/wb_log.h"

NameLabelChecker::NameLabelChecker(std::weak_ptr<FPage> page_, const QList<FGraphicPtr>* labels_)
    : page(std::move(page_)), labels(labels_) {}

NameLabelChecker::~NameLabelChecker() = default;

void NameLabelChecker::startIfNecessary() {
    if (isRunning) {
        return;
    }
    isRunning = true;
    handledGids.clear();
    WbLog::log(QStringLiteral("-------- nameLabel checker startIfNecessary 创建了新的thread (Timer)"));
    arm(kTimerMs, &NameLabelChecker::_run);
}

void NameLabelChecker::stopImmediately() {
    if (isRunning && (labels == nullptr || labels->isEmpty())) {
        release();
    }
}

void NameLabelChecker::release() {
    // Cleared first, so a _run() or afterPause() still under way sees it and does not arm another
    // timer.
    isRunning = false;
    handledGids.clear();
    WbLog::log(QStringLiteral("-------- nameLabel checker release"));
    if (timer) {
        timer->stop();
        // Dropped later: release can run from inside the timer's own callback.
        timer.release()->deleteLater();
    }
}

void NameLabelChecker::arm(int ms, void (NameLabelChecker::*fn)()) {
    if (timer) {
        timer->stop();
        timer.release()->deleteLater();
    }
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // The lambda holds a bare this. The current timer is destroyed with the checker, and a
    // replaced one is stopped before it is let go.
    QObject::connect(timer.get(), &QTimer::timeout, [this, fn] { (this->*fn)(); });
    timer->start(ms);
}

void NameLabelChecker::_run() {
    if (!isRunning) {
        return;
    }
    try {
        const qint64 now = WbClock::nowMs();
        // Collected first, so the label list is not being walked while deletes run that may change
        // it.
        QList<FGraphicPtr> expired;
        if (labels != nullptr) {
            for (const FGraphicPtr& g : *labels) {
                const auto* label = dynamic_cast<const FGraphicNameLabel*>(g.get());
                // A label not yet painted does not expire, however old. With ts at 1000, a painted
                // label stays at 4000 and expires from 4001.
                if (label && label->isDrawn && now - label->ts > kExpiryMs && !expired.contains(g)) {
                    expired.append(g);
                }
            }
        }
        for (const FGraphicPtr& label : expired) {
            if (handledGids.contains(label->gid)) {
                // Already handed to a delete that the painter has not carried out yet.
                stopImmediately();
                continue;
            }
            // Noted before the delete is tried, so a delete that throws is not repeated at every
            // pass.
            handledGids.append(label->gid);
            // Hidden at once, since the delete itself may be carried out later.
            label->visible = false;
            expire(label);
        }
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("-------- nameLabel Error in NameLabelChecker: ") +
                   QString::fromUtf8(e.what()) + QStringLiteral("\n"));
    }
    // Also reached after an exception, so one failed delete does not end the loop, while a
    // release() during the pass does.
    if (isRunning) {
        arm(kPauseMs, &NameLabelChecker::afterPause);
    }
}

void NameLabelChecker::afterPause() {
    stopImmediately();
    if (isRunning) {
        arm(kTimerMs, &NameLabelChecker::_run);
    }
}

void NameLabelChecker::expire(const FGraphicPtr& label) {
    const auto p = page.lock();
    if (!p) return;
    // The delete is the board's own housekeeping: it is made without entering the local user's
    // history, since filing it would throw away that user's redo list every time a label expires.
    auto action = FActionAppGenerator::instanceApp().generateUnfiledAction(
        FActionType::action_delete, p, GlobalDataManager::instance().currentUserInfo);
    auto del = std::dynamic_pointer_cast<FActionDelete>(action);
    if (!del) return;
    // The flag and the single label are set before the action is taken through start(), doing()
    // and end() in one go.
    del->sendToRemote = false;
    del->graphics = {label};
    del->start();
    del->doing();
    del->end(ordered_json{{"isDeleteGraphic", true}});
}
