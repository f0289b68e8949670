#include "graphic/name_label_checker.h"

#include "page/f_page.h"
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
    arm();
}

void NameLabelChecker::stopImmediately() {
    if (isRunning && (labels == nullptr || labels->isEmpty())) {
        release();
    }
}

void NameLabelChecker::release() {
    isRunning = false;
    handledGids.clear();
    WbLog::log(QStringLiteral("-------- nameLabel checker release"));
    if (timer) {
        timer->stop();
        // Dropped later: release can run from inside the timer's own callback.
        timer.release()->deleteLater();
    }
}

void NameLabelChecker::arm() {
    if (timer) {
        timer->stop();
        timer.release()->deleteLater();
    }
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { _run(); });
    timer->start(10);
}

void NameLabelChecker::_run() {
    if (!isRunning) {
        return;
    }
    // The expiry of painted labels (a local delete action per label) is added with the delete
    // action; until then a pass only ends the loop once no label is left.
    stopImmediately();
    if (isRunning) {
        arm();
    }
}
