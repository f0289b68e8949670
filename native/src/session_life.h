#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The session's life as the user sees it: what the board is told, and when the library tries
// again. One outage is told once: status 3 when it begins, status 4 once if it goes on, and when
// the session is back, statuses 2, the version warnings and 7, held until the session proves to
// work again: a write went in (or nothing waits to be written) and the live reader had its answer.
// The board shows the same toast for status 3 and status 4, for 3 s each: status 4 comes at the
// third failed attempt or 2.5 s into the outage, whichever is first (the worker looks at the time
// while an attempt waits, too), so the user sees one toast; a worker that a loaded machine kept
// from looking until the toast had gone tells it at its first look after, but an outage whose
// look in time found nothing to tell (the links back, an election) tells it no more once the
// toast has gone. A routine election tells none. Retries grow from 0.25 s to 5 s and start over
// only when a write succeeds, not when a connection does; while a cluster chooses a new master
// they stay short.
// The log names the reason once per change, not once per attempt.
//
// What the user must mend (credentials, an ACL that forbids what the session needs, a server too
// old) is failed at once, status 4 with status 3, and told again every kRemindEvery while it lasts:
// the toast stays up as long as the board's records are not sent.
//
// An outage ends only once the session has stayed healthy for kSettle after that proof. A fault
// meanwhile, after the way back was told, is a flicker while the session proves itself again at
// the next attempt (a keep-alive answered wrongly, a write refused now and then: told no second
// time, and its retries go on growing to 5 s); when that attempt fails instead, the server is gone
// again and that is an outage of its own, told as one: the user always knows when drawing stops
// being shared. A slot that keeps moving (two nodes sending the session to each other, after
// joining or while looking for the session's node) is an outage told at once as failed (statuses
// 3 and 4), retried ever more rarely, and told back only once it has settled.
class SessionLife {
public:
    using Clock = std::chrono::steady_clock;
    enum class Trouble {
        network,   // no server answered, a link broke or a server answered what it should not
        busy,      // a server answered with an error (out of memory, loading, read only...)
        electing,  // a cluster without a master for the session's slot, choosing one
        refused,   // the credentials, the ACL or the server's version will not do: the user must mend it
        moving,    // the search for the session's node went round in a circle of redirects: a move
    };
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{5000};
    static constexpr std::chrono::seconds kElectionPatience{10};
    // Following a moved slot, the nodes may disagree for a moment about who holds it.
    static constexpr std::chrono::seconds kMovePatience{2};
    // Status 4 this long into an outage at the latest, and after kFailedWithin (status 3's toast is
    // up for 3 s) only at the first look since then.
    static constexpr std::chrono::milliseconds kFailedAt{2500};
    static constexpr std::chrono::milliseconds kFailedWithin{2750};
    // How long a session back from an outage works without a fault before the outage is over:
    // a link that a partition cuts every few seconds breaks about every 10 s, and is one outage.
    static constexpr std::chrono::seconds kSettle{20};
    // Moves within 5 s of each other beyond this count: the slot keeps moving.
    static constexpr int kRoutineMoves = 5;
    // What the user must mend is told again this often while it lasts, so the 3 s toast stays up.
    static constexpr std::chrono::milliseconds kRemindEvery{2500};

    SessionLife(std::function<void(int64_t)> post, std::function<void(const std::string&)> log);

    void start(Clock::time_point now);
    // The links are up: status 2, unless an outage is still unproven or the move was silent.
    void linked(bool silent);
    // A status of the join (the version warnings), told with the others.
    void tell(int64_t code);
    // The session's log was read and handed over: status 7 (or everything held, see above).
    void joined(bool recordsWaiting, Clock::time_point now);
    // A record write succeeded, and the live reader had a good answer: together they end an outage.
    void wrote(Clock::time_point now);
    void read(Clock::time_point now);
    // The session lost its node, or an attempt to reach it failed.
    void failed(const std::string& why, Trouble trouble, Clock::time_point now);
    // The slot moved: all links follow it at once, telling the user nothing (unless it keeps moving:
    // `why` is then the reason logged).
    void moved(Clock::time_point now, const std::string& why = "the session's slot keeps moving");
    void retryNow(Clock::time_point now);
    // The board is on its way out (leaving, closing, ending): nothing more is told but status 99.
    void leaving() { leaving_ = true; }
    void ended();
    // Time passing while the session is without its node: status 4 once the outage has lasted, and
    // again while what the user must mend lasts.
    void tick(Clock::time_point now);
    // Time passing while the session works: an outage proven back kSettle ago is over.
    void healthy(Clock::time_point now);

    [[nodiscard]] bool due(Clock::time_point now) const { return now >= next_; }
    [[nodiscard]] Clock::time_point next() const { return next_; }
    // When tick() would tell status 4 next (the far future when it would not).
    [[nodiscard]] Clock::time_point failedDue(Clock::time_point now) const;
    [[nodiscard]] bool inOutage() const { return outage_; }
    // Not in an outage, or proven back from it (the outage may not be over yet, see kSettle).
    [[nodiscard]] bool provenBack() const { return !outage_ || settling_; }
    // Proven back, not yet over (see kSettle).
    [[nodiscard]] bool settling() const { return settling_; }
    [[nodiscard]] bool silent() const { return silent_; }
    [[nodiscard]] int failures() const { return failures_; }

private:
    void post(int64_t code);
    // Straight to the board, never held.
    void postNow(int64_t code);
    void beginOutage(Trouble trouble, Clock::time_point now);
    void remind(Clock::time_point now);
    void proven(Clock::time_point now);
    void release();
    void over();
    void tellFailed();

    std::function<void(int64_t)> post_;
    std::function<void(const std::string&)> log_;
    Clock::time_point next_{};
    Clock::time_point outageSince_{};
    Clock::time_point lastMove_{};
    bool outage_ = false;      // told 3, not yet proven back
    bool failedTold_ = false;  // told 4 in this outage
    bool electing_ = false;    // the last failure was a cluster choosing a master, as it does
    bool holding_ = false;     // statuses of a reconnect wait for proof
    bool silent_ = false;      // the reconnect follows a moved slot: nothing to tell
    bool joined_ = false;      // told 7 once: a slot moved before that is no reason for silence
    bool wrote_ = false, read_ = false;
    bool settling_ = false;       // proven back at provenAt_, the outage not yet over
    bool backTold_ = false;       // the way back was told in this outage
    bool pingPong_ = false;       // this outage is a slot that keeps moving
    bool relapse_ = false;        // a fault after the way back was told; told when the next attempt fails
    bool connectedTold_ = false;  // status 2 told, and no status 3 since
    bool refused_ = false;        // the last failure is one the user must mend: reminded while it lasts
    bool leaving_ = false;
    Clock::time_point remindAt_{};
    Clock::time_point lookedAt_{};  // the last tick
    Clock::time_point provenAt_{};
    int failures_ = 0;
    int moves_ = 0;
    std::vector<int64_t> held_;
    std::string lastReason_;
};
