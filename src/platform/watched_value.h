#pragma once

#include <functional>
#include <map>
#include <utility>

// A value holder that tells its watchers whenever a new value is assigned (also an equal one:
// views rebuild from it).
template <class T>
class WatchedValue {
public:
    using Watcher = std::function<void(const T&)>;

    WatchedValue() = default;
    explicit WatchedValue(T initial) : value_(std::move(initial)) {}

    [[nodiscard]] const T& value() const { return value_; }
    void set(T v) {
        value_ = std::move(v);
        // A copy: a watcher may add or remove watchers.
        const auto watchers = watchers_;
        for (const auto& [id, w] : watchers) {
            if (w) w(value_);
        }
    }
    // Returns the id that unwatch takes.
    int watch(Watcher w) {
        watchers_.emplace(nextId_, std::move(w));
        return nextId_++;
    }
    void unwatch(int id) { watchers_.erase(id); }

private:
    T value_{};
    std::map<int, Watcher> watchers_;
    int nextId_ = 1;
};
