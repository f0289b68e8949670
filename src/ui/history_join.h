#pragma once

#include <QTimer>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "mars/mars_history_feed.h"
#include "platform/json_qstring.h"

// Joins a full history over many short slices of the GUI thread instead of one long event: each
// slice parses and applies envelopes until its budget is spent, then the window handles whatever
// waits (frames, input, the host) before the next slice. The history may arrive in one delivery or
// in pages; it is built into the new page manager off screen, as the history's rules want, the
// screen adopts it when the last envelope is applied, and then its page is painted, again in
// slices, so the strokes arrive on screen in their drawing order. The owner keeps everything else
// that would change the board (the port's later messages, host commands) waiting meanwhile, so
// they apply after the join as they would after one long event.
class HistoryJoin {
public:
    struct Steps {
        // The history's status: the new manager and its pages; `envelopes`, the count the first
        // delivery carries.
        std::function<void(const ordered_json& status, std::size_t envelopes)> begin;
        std::function<void(const ordered_json& envelope)> apply;
        // Continues the envelope last applied until about the deadline (a long one is applied over
        // several calls); true when it is wholly applied. Runs before each next envelope.
        std::function<bool(std::chrono::steady_clock::time_point deadline)> continueApply;
        // Every envelope applied: the screen adopts the new manager.
        std::function<void()> adopt;
        // Paints the adopted page until about the deadline; true when it is all on screen.
        std::function<bool(std::chrono::steady_clock::time_point deadline)> paint;
        // The join is through: what waited may go on.
        std::function<void()> finished;
    };

    explicit HistoryJoin(Steps steps);
    HistoryJoin(const HistoryJoin&) = delete;
    HistoryJoin& operator=(const HistoryJoin&) = delete;

    // A delivery of the history: the first starts the join, later pages of it queue behind.
    void take(std::unique_ptr<MarsHistoryFeed> feed);
    // No further page can come (the library posted something else first): the history ends with
    // the envelopes that arrived.
    void cutOff();

    [[nodiscard]] bool running() const { return phase_ != Phase::idle; }
    // The new manager is on screen (its page may still be painting).
    [[nodiscard]] bool adopted() const { return phase_ == Phase::painting; }
    // A page of the running history may still come.
    [[nodiscard]] bool wantsPages() const { return phase_ == Phase::building && !lastPageIn_ && !cutOff_; }

    // One slice's work; the window gets the thread back after it.
    static constexpr std::chrono::milliseconds kSliceBudget{12};

private:
    enum class Phase { idle, building, painting };
    void slice();
    enum class Built { complete, more, waiting };
    // Applies envelopes until the deadline or until they run out.
    Built build(std::chrono::steady_clock::time_point deadline);
    void schedule(int delayMs = 0);

    Steps steps_;
    Phase phase_ = Phase::idle;
    std::deque<std::unique_ptr<MarsHistoryFeed>> feeds_;
    bool begun_ = false;
    bool lastPageIn_ = false;
    bool cutOff_ = false;
    QTimer timer_;
};
