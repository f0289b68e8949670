#include "ui/page_work.h"

#include "platform/wb_log.h"

PageWork::PageWork(std::function<void()> finished) : finished_(std::move(finished)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { slice(); });
}

void PageWork::start(Step step) {
    if (running()) {
        // The owner holds whatever would start more work while some runs: a bug there.
        WbLog::log(QStringLiteral("---f page work started while another runs: the first is finished now"));
        finishNow();
    }
    step_ = std::move(step);
    timer_.start(0);
}

void PageWork::finishNow() {
    if (!running()) return;
    timer_.stop();
    run(std::chrono::steady_clock::time_point::max());
}

void PageWork::slice() {
    if (running()) run(std::chrono::steady_clock::now() + sliceBudget_);
}

void PageWork::run(std::chrono::steady_clock::time_point deadline) {
    bool done = true;
    try {
        done = step_(deadline);
    } catch (const std::exception& e) {
        // A failing step must not leave the page held for work that never ends.
        WbLog::log(QStringLiteral("---f page work failed: ") + QString::fromUtf8(e.what()));
    }
    if (!done) {
        timer_.start(0);
        return;
    }
    // Cleared first: what the owner lets go on now may start the next piece of work.
    step_ = nullptr;
    if (finished_) finished_();
}
