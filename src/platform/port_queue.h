#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/port_message.h"

// One receive port: posting threads push copies under a mutex; the receiver's thread (the GUI
// thread) takes one message per event-loop turn, in posting order, so pointer events, host
// commands and timers interleave with a long burst from the library.
class PortQueue : public std::enable_shared_from_this<PortQueue> {
public:
    using Handler = std::function<void(PortMessage&)>;

    struct Limits {
        std::size_t maxMessages = 100000;
        std::size_t maxBytes = std::size_t(256) << 20;
    };

    // Call connectReceiver once the queue is owned by a shared_ptr.
    PortQueue(int32_t id, QObject* receiver, Handler handler, Limits limits);
    void connectReceiver();

    // Any thread. False when the port is closed or full (the message is dropped and counted).
    [[nodiscard]] bool push(PortMessage message, std::size_t bytes);

    // Receiver's thread. Drops what is still queued; later pushes are refused.
    void close();

    [[nodiscard]] int32_t id() const { return id_; }
    [[nodiscard]] std::size_t pending() const;
    [[nodiscard]] uint64_t dropped() const;

private:
    struct Entry {
        PortMessage message;
        std::size_t bytes;
    };

    void scheduleLocked();
    void drainOne();

    const int32_t id_;
    const Limits limits_;
    Handler handler_;
    mutable std::mutex mutex_;
    std::deque<Entry> queue_;
    std::size_t queuedBytes_ = 0;
    uint64_t dropped_ = 0;
    bool wakePending_ = false;
    // Cleared under the mutex when the port closes or the receiver is destroyed, so a posting
    // thread never reaches a destroyed object.
    QObject* receiver_ = nullptr;
};
