#pragma once

#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/port_message.h"

// One receive port: posting threads push copies under a mutex; the receiver's thread (the GUI
// thread) takes them in posting order, as many per event-loop turn as fit in a few milliseconds,
// so pointer events, host commands, timers and frames interleave with a long burst from the
// library while the burst does not pay an event-loop turn per message.
class PortQueue : public std::enable_shared_from_this<PortQueue> {
public:
    using Handler = std::function<void(PortMessage&)>;
    // Runs on the posting thread (any thread) on each message before it is queued, to do there
    // what would hold the receiver's thread; returns the bytes it added to the message.
    using Reader = std::function<std::size_t(PortMessage&)>;

    struct Limits {
        std::size_t maxMessages = 100000;
        std::size_t maxBytes = std::size_t(256) << 20;
        // How long one event-loop turn keeps handling messages; at least one is handled per turn.
        std::chrono::microseconds turnBudget{4000};
    };

    // Call connectReceiver once the queue is owned by a shared_ptr.
    PortQueue(int32_t id, QObject* receiver, Handler handler, Limits limits, Reader reader = nullptr);
    void connectReceiver();

    // Any thread, before push: the reader's work on the message, and what it added.
    [[nodiscard]] std::size_t read(PortMessage& message) const { return reader_ ? reader_(message) : 0; }

    // Any thread. False when the port is closed or full (the message is dropped and counted).
    [[nodiscard]] bool push(PortMessage message, std::size_t bytes);

    // Receiver's thread. Drops what is still queued; later pushes are refused.
    void close();

    // Receiver's thread. While held, a message is handed out only when `passes` lets it through;
    // the first one it stops waits, with everything behind it, until release(). `stopped` runs
    // once for each message that comes to wait at the front (it may release the port).
    void hold(std::function<bool(const PortMessage&)> passes, std::function<void()> stopped);
    void release();
    [[nodiscard]] bool isHeld() const;
    // The holder's test may pass another message now: the front is tested again.
    void recheck();

    [[nodiscard]] int32_t id() const { return id_; }
    [[nodiscard]] std::size_t pending() const;
    [[nodiscard]] uint64_t dropped() const;

private:
    struct Entry {
        PortMessage message;
        std::size_t bytes;
    };

    void scheduleLocked();
    // Handles messages until the queue is empty or the turn's budget is spent.
    void drainSome();

    const int32_t id_;
    const Limits limits_;
    Handler handler_;
    const Reader reader_;
    mutable std::mutex mutex_;
    std::deque<Entry> queue_;
    std::size_t queuedBytes_ = 0;
    uint64_t dropped_ = 0;
    bool wakePending_ = false;
    bool held_ = false;
    std::function<bool(const PortMessage&)> passes_;
    std::function<void()> stopped_;
    // The message at the front was already reported as stopped.
    bool stopReported_ = false;
    // Cleared under the mutex when the port closes or the receiver is destroyed, so a posting
    // thread never reaches a destroyed object.
    QObject* receiver_ = nullptr;
};
