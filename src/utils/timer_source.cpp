#include "utils/timer_source.h"

#include <QPointer>
#include <QTimer>

#include <exception>

#include "platform/wb_log.h"

namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(int ms, bool periodic, std::function<void()> fn) : timer_(new QTimer) {
        timer_->setSingleShot(!periodic);
        timer_->setInterval(ms < 0 ? 0 : ms);
        QObject::connect(timer_, &QTimer::timeout, timer_, [fn = std::move(fn)] {
            // A timer is an entry from the event loop: nothing may escape into it.
            try {
                fn();
            } catch (const std::exception& e) {
                WbLog::log(QStringLiteral("timer callback failed: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                WbLog::log("timer callback failed");
            }
        });
        timer_->start();
    }

    ~QtTimerHandle() override {
        if (timer_) {
            timer_->stop();
            // The handle may be dropped from inside the timer's own timeout.
            timer_->deleteLater();
        }
    }

    void cancel() override {
        if (timer_) timer_->stop();
    }

    [[nodiscard]] bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<TimerHandle> startSingleShot(int ms, std::function<void()> fn) override {
        return std::make_unique<QtTimerHandle>(ms, false, std::move(fn));
    }
    std::unique_ptr<TimerHandle> startPeriodic(int ms, std::function<void()> fn) override {
        return std::make_unique<QtTimerHandle>(ms, true, std::move(fn));
    }
};

}  // namespace

TimerSource& TimerSource::qt() {
    static QtTimerSource source;
    return source;
}
