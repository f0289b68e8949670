#include "input_line_relay.h"

#include <QMetaObject>
#include <thread>

InputLineRelay::InputLineRelay(QObject* target, std::function<void(const QString&)> onLine,
                               std::function<void()> onEnd)
    : onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
    shared_->target = target;
}

InputLineRelay::~InputLineRelay() { detach(); }

void InputLineRelay::start(ReadLine readLine) {
    if (started_) return;
    started_ = true;
    // The thread holds only what it shares with us by value: it may outlive this object.
    std::thread([shared = shared_, onLine = onLine_, onEnd = onEnd_, readLine = std::move(readLine)] {
        // Posting happens under the lock, so `detach` cannot complete (and the target cannot go)
        // between the check and the post; a post already queued dies with its target.
        const auto post = [&shared](std::function<void()> call) {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->target) return false;
            QMetaObject::invokeMethod(shared->target, std::move(call), Qt::QueuedConnection);
            return true;
        };
        std::string line;
        while (readLine(line)) {
            if (!post([onLine, text = QString::fromStdString(line)] { onLine(text); })) return;
        }
        post(onEnd);
    }).detach();
}

void InputLineRelay::detach() {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->target = nullptr;
}
