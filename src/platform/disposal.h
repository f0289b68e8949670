#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Frees what takes long to free (the tree of a record of hundreds of thousands of values) on a
// thread of its own, one value after another, so the thread that is done with it goes on at once.
class Disposal {
public:
    template <class T>
    static void later(T&& value) {
        // Moved in whole: the last owner is the task, so the free happens on its thread.
        run([held = std::make_shared<std::decay_t<T>>(std::forward<T>(value))]() mutable { held.reset(); });
    }

private:
    // Its own single thread: a free never waits behind, or holds up, the painting threads.
    static void run(std::function<void()> free);
};
