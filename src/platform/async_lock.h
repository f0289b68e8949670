#pragma once

#include <deque>
#include <functional>
#include <memory>

// The per-action lock between an action's input side and its drawer side. A critical section runs
// at once when the lock is free, otherwise right after the holder releases it, in request order.
// Everything runs on the GUI thread and the sections never wait, so in practice it is never
// contended; it keeps the guarded fields' discipline explicit.
class AsyncLock {
public:
    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    void synchronized(const std::function<void()>& section);

    [[nodiscard]] bool isLocked() const { return locked; }

private:
    bool locked = false;
    // Made on first contention: an empty std::deque allocates about 600 bytes, and every action
    // of a joined history holds a lock that is never contended.
    std::unique_ptr<std::deque<std::function<void()>>> waiting;
};
