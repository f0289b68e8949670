#include "ui/history_join.h"

#include "platform/disposal.h"
#include "platform/wb_log.h"

HistoryJoin::HistoryJoin(Steps steps) : steps_(std::move(steps)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { slice(); });
}

void HistoryJoin::take(std::unique_ptr<MarsHistoryFeed> feed) {
    if (!feed) return;
    if (phase_ == Phase::idle) {
        phase_ = Phase::building;
        begun_ = false;
        lastPageIn_ = false;
        cutOff_ = false;
    } else if (!wantsPages()) {
        // The owner lets only pages through while they may come; anything else is a bug there.
        WbLog::log(QStringLiteral("---f history delivery during a join that takes no more pages, dropped"));
        return;
    } else if (feed->hasStatus) {
        WbLog::log(QStringLiteral("---f status of a later history page ignored: the first page's holds"));
    }
    if (feed->endsHistory()) lastPageIn_ = true;
    feeds_.push_back(std::move(feed));
    schedule();
}

void HistoryJoin::cutOff() {
    if (!wantsPages()) return;
    WbLog::log(QStringLiteral("---f history pages ended before their last one: joined with what arrived"));
    cutOff_ = true;
    schedule();
}

void HistoryJoin::schedule(int delayMs) {
    if (phase_ != Phase::idle && !timer_.isActive()) timer_.start(delayMs);
}

HistoryJoin::Built HistoryJoin::build(std::chrono::steady_clock::time_point deadline) {
    if (!begun_) {
        begun_ = true;
        if (steps_.begin) steps_.begin(feeds_.front()->status, feeds_.front()->count());
    }
    do {
        // The envelope begun last goes on first: envelopes apply in their order.
        if (steps_.continueApply && !steps_.continueApply(deadline)) continue;
        while (!feeds_.empty() && feeds_.front()->atEnd()) {
            if (feeds_.size() == 1 && !lastPageIn_ && !cutOff_) return Built::waiting;
            // Done with this delivery: what is left of its copies goes.
            feeds_.pop_front();
        }
        if (feeds_.empty()) return Built::complete;
        if (auto envelope = feeds_.front()->next()) {
            if (steps_.apply) steps_.apply(*envelope);
            // Nothing keeps a reference into an applied envelope: a big one is freed beside.
            if (feeds_.front()->lastWasBig()) Disposal::later(std::move(*envelope));
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return Built::more;
}

void HistoryJoin::slice() {
    const auto deadline = std::chrono::steady_clock::now() + kSliceBudget;
    try {
        if (phase_ == Phase::building) {
            const Built built = build(deadline);
            // Waiting: the next page (take) or the word that none comes (cutOff) wakes the join.
            if (built == Built::more) schedule();
            if (built != Built::complete) return;
            phase_ = Phase::painting;
            if (steps_.adopt) steps_.adopt();
            schedule();
            return;
        }
        if (phase_ == Phase::painting) {
            if (!steps_.paint || steps_.paint(deadline)) {
                phase_ = Phase::idle;
                if (steps_.finished) steps_.finished();
                return;
            }
            schedule(1);
        }
    } catch (const std::exception& e) {
        // A failing step must not leave the board waiting for a join that never ends.
        WbLog::log(QStringLiteral("---f history join failed: ") + QString::fromUtf8(e.what()));
        feeds_.clear();
        phase_ = Phase::idle;
        if (steps_.finished) steps_.finished();
    }
}
