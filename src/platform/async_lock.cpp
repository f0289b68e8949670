#include "platform/async_lock.h"

void AsyncLock::synchronized(const std::function<void()>& section) {
    if (!section) {
        return;
    }
    if (locked) {
        if (!waiting) waiting = std::make_unique<std::deque<std::function<void()>>>();
        waiting->push_back(section);
        return;
    }
    locked = true;
    // Release also when a section throws, so the lock can never stay held.
    struct Release {
        AsyncLock& lock;
        ~Release() { lock.locked = false; }
    };
    {
        Release release{*this};
        section();
        while (waiting && !waiting->empty()) {
            auto next = std::move(waiting->front());
            waiting->pop_front();
            next();
        }
    }
}
