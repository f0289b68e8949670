#include "platform/port_queue.h"

#include <QMetaObject>
#include <exception>

#include "platform/wb_log.h"

PortQueue::PortQueue(int32_t id, QObject* receiver, Handler handler, Limits limits, Reader reader)
    : id_(id), limits_(limits), handler_(std::move(handler)), reader_(std::move(reader)), receiver_(receiver) {}

void PortQueue::connectReceiver() {
    std::weak_ptr<PortQueue> weak = weak_from_this();
    // Direct: runs inside the receiver's destructor, before any poster could reach it again.
    QObject::connect(receiver_, &QObject::destroyed, [weak] {
        if (auto self = weak.lock()) self->close();
    });
}

bool PortQueue::push(PortMessage message, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!receiver_) return false;
    if (queue_.size() >= limits_.maxMessages || queuedBytes_ + bytes > limits_.maxBytes) {
        ++dropped_;
        // One line per power of two keeps a flooding library from flooding the log as well.
        if ((dropped_ & (dropped_ - 1)) == 0)
            WbLog::log(QStringLiteral("Port %1 full, dropped %2 message(s)").arg(id_).arg(dropped_));
        return false;
    }
    queue_.push_back(Entry{std::move(message), bytes});
    queuedBytes_ += bytes;
    scheduleLocked();
    return true;
}

void PortQueue::scheduleLocked() {
    if (wakePending_ || !receiver_) return;
    wakePending_ = true;
    std::weak_ptr<PortQueue> weak = weak_from_this();
    QMetaObject::invokeMethod(
        receiver_,
        [weak] {
            if (auto self = weak.lock()) self->drainSome();
        },
        Qt::QueuedConnection);
}

void PortQueue::drainSome() {
    const auto deadline = std::chrono::steady_clock::now() + limits_.turnBudget;
    // The wake stays pending while this turn runs: pushes meanwhile post no further wake, and a
    // handler that runs a nested event loop does not drain the port under its own caller.
    for (;;) {
        PortMessage message;
        bool taken = false;
        std::function<void()> stopped;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || !receiver_) {
                wakePending_ = false;
                return;
            }
            // The hold's test reads the front under the lock: posting threads only append.
            if (held_ && !(passes_ && passes_(queue_.front().message))) {
                wakePending_ = false;
                if (!stopReported_) {
                    stopReported_ = true;
                    stopped = stopped_;
                }
            } else {
                stopReported_ = false;
                message = std::move(queue_.front().message);
                queuedBytes_ -= queue_.front().bytes;
                queue_.pop_front();
                taken = true;
            }
        }
        if (!taken) {
            if (stopped) stopped();
            return;
        }
        // An error ends the handling of this one message; the next one is handled as usual.
        try {
            if (handler_) handler_(message);
        } catch (const std::exception& e) {
            WbLog::log(
                QStringLiteral("Unhandled error in port message: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            WbLog::log(QStringLiteral("Unhandled error in port message: unknown error"));
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    if (!queue_.empty()) scheduleLocked();
}

void PortQueue::hold(std::function<bool(const PortMessage&)> passes, std::function<void()> stopped) {
    std::lock_guard lock(mutex_);
    held_ = true;
    passes_ = std::move(passes);
    stopped_ = std::move(stopped);
    stopReported_ = false;
}

void PortQueue::release() {
    std::lock_guard lock(mutex_);
    if (!held_) return;
    held_ = false;
    passes_ = nullptr;
    stopped_ = nullptr;
    stopReported_ = false;
    if (!queue_.empty()) scheduleLocked();
}

void PortQueue::recheck() {
    std::lock_guard lock(mutex_);
    stopReported_ = false;
    if (!queue_.empty()) scheduleLocked();
}

bool PortQueue::isHeld() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void PortQueue::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    queue_.clear();
    queuedBytes_ = 0;
}

std::size_t PortQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

uint64_t PortQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}
