#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

// Work on the page on screen spread over short slices of the GUI thread instead of one long event
// (the paint of a snapshot of a big page): each slice runs the step until its budget is spent, then
// the window handles whatever waits (frames, the host's cheap calls) before the next. One piece of
// work at a time. The owner keeps what would change the page waiting while it runs (the port's
// messages, host commands, as during a join) and finishes it at once before anything else may
// change the page (the user's gestures, a resize, the board's end).
class PageWork {
public:
    // Works until about the deadline; true when the work is done.
    using Step = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

    // `finished` runs after each piece of work is done, from its last slice or from finishNow.
    explicit PageWork(std::function<void()> finished);
    PageWork(const PageWork&) = delete;
    PageWork& operator=(const PageWork&) = delete;

    // The first slice comes at the event loop's next turn. Nothing may be running.
    void start(Step step);
    // The rest of the work, now.
    void finishNow();
    [[nodiscard]] bool running() const { return static_cast<bool>(step_); }

    // One slice's work, as the join's.
    static constexpr std::chrono::milliseconds kSliceBudget{12};
    [[nodiscard]] std::chrono::milliseconds sliceBudget() const { return sliceBudget_; }
    // Tests make every slice as short as can be, so that any work takes several.
    void setSliceBudget(std::chrono::milliseconds budget) { sliceBudget_ = budget; }

private:
    void slice();
    void run(std::chrono::steady_clock::time_point deadline);

    std::function<void()> finished_;
    Step step_;
    QTimer timer_;
    std::chrono::milliseconds sliceBudget_ = kSliceBudget;
};
