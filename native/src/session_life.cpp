#include "session_life.h"

#include <algorithm>

SessionLife::SessionLife(std::function<void(int64_t)> post, std::function<void(const std::string&)> log)
    : post_(std::move(post)), log_(std::move(log)) {}

void SessionLife::post(int64_t code) {
    if (holding_)
        held_.push_back(code);
    else
        post_(code);
}

void SessionLife::start(Clock::time_point now) {
    outage_ = failedTold_ = electing_ = holding_ = silent_ = joined_ = wrote_ = read_ = false;
    settling_ = backTold_ = pingPong_ = false;
    failures_ = moves_ = 0;
    held_.clear();
    lastReason_.clear();
    lastMove_ = {};
    post_(0);
    post_(1);
    next_ = now;
}

void SessionLife::linked(bool silent) {
    silent_ = silent;
    wrote_ = read_ = false;
    holding_ = outage_;
    held_.clear();
    if (!silent_) post(2);
}

void SessionLife::tell(int64_t code) {
    if (!silent_) post(code);
}

void SessionLife::joined(bool recordsWaiting, Clock::time_point now) {
    if (!silent_) post(7);
    silent_ = false;
    joined_ = true;
    if (!recordsWaiting) wrote(now);
}

void SessionLife::wrote(Clock::time_point now) {
    wrote_ = true;
    proven(now);
}

void SessionLife::read(Clock::time_point now) {
    read_ = true;
    proven(now);
}

void SessionLife::proven(Clock::time_point now) {
    if (!outage_ || !wrote_ || !read_ || settling_) return;
    settling_ = true;
    provenAt_ = now;
    if (!lastReason_.empty()) log_("[mars] the server takes the session's records again");
    lastReason_.clear();
    // A slot that kept moving is told back only once it stayed put.
    if (!pingPong_) release();
}

void SessionLife::release() {
    holding_ = false;
    std::vector<int64_t> held;
    held.swap(held_);
    for (int64_t code : held)
        if (!backTold_ || (code != 2 && code != 7)) post_(code);
    backTold_ = true;
}

void SessionLife::over() {
    if (!backTold_) release();
    outage_ = settling_ = backTold_ = pingPong_ = false;
    failedTold_ = false;
    failures_ = 0;
}

void SessionLife::healthy(Clock::time_point now) {
    if (settling_ && now - provenAt_ >= kSettle) over();
}

void SessionLife::failed(const std::string& why, Trouble trouble, Clock::time_point now) {
    healthy(now);
    settling_ = false;  // broke again before it settled: the same outage goes on
    if (silent_ && trouble != Trouble::refused && now - lastMove_ < kMovePatience) {
        next_ = now + kFirstRetry;  // still following the slot: nothing to tell yet
        return;
    }
    holding_ = false;
    held_.clear();
    silent_ = false;
    if (why != lastReason_) {
        log_((outage_ ? "[mars] still no session: " : "[mars] connection lost: ") + why);
        lastReason_ = why;
    }
    if (!outage_) {
        outage_ = true;
        outageSince_ = now;
        failures_ = 0;
        failedTold_ = false;
        electing_ = trouble == Trouble::electing;
        post_(3);
        next_ = now + kFirstRetry;
        if (trouble == Trouble::refused) {
            tellFailed();
            next_ = now + kLongestRetry;
        }
        return;
    }
    ++failures_;
    electing_ = trouble == Trouble::electing && now - outageSince_ < kElectionPatience;
    if (electing_) {
        next_ = now + kFirstRetry;
        return;
    }
    // Credentials the user must mend are told whenever they are refused; anything else only
    // while status 3's toast is still up.
    if (trouble == Trouble::refused || (failures_ >= 3 && now - outageSince_ <= kFailedWithin && !backTold_))
        tellFailed();
    const auto delay = trouble == Trouble::refused
                           ? kLongestRetry
                           : std::min(kLongestRetry, kFirstRetry * (1 << std::min(failures_, 5)));
    next_ = now + delay;
}

void SessionLife::tellFailed() {
    if (failedTold_) return;
    failedTold_ = true;
    post_(4);
}

void SessionLife::tick(Clock::time_point now) {
    // Once the way back was told, the outage goes on quietly until it settles.
    if (!outage_ || failedTold_ || electing_ || holding_ || backTold_) return;
    const auto lasted = now - outageSince_;
    if (lasted >= kFailedAt && lasted <= kFailedWithin) tellFailed();
}

SessionLife::Clock::time_point SessionLife::failedDue(Clock::time_point now) const {
    if (!outage_ || failedTold_ || electing_ || holding_ || backTold_ || now - outageSince_ > kFailedWithin)
        return Clock::time_point::max();
    return outageSince_ + kFailedAt;
}

void SessionLife::moved(Clock::time_point now) {
    // While a reshard settles the nodes may pass the slot back and forth a few times; a slot that
    // keeps moving for seconds is not a routine move: an outage, failed at once, whose moves are
    // retried as its attempts are, ever more rarely.
    healthy(now);
    moves_ = now - lastMove_ < std::chrono::seconds(5) ? moves_ + 1 : 1;
    const bool soon = now - lastMove_ < std::chrono::seconds(1);
    lastMove_ = now;
    if (moves_ > kRoutineMoves || (pingPong_ && outage_)) {
        silent_ = false;
        const bool first = !pingPong_ || !outage_;
        failed("the session's slot keeps moving", Trouble::network, now);
        pingPong_ = true;
        if (first) tellFailed();
        return;
    }
    silent_ = joined_;  // the first join still tells statuses 2 and 7
    next_ = soon ? now + kFirstRetry : now;
}

void SessionLife::retryNow(Clock::time_point now) { next_ = now; }

void SessionLife::ended() {
    holding_ = false;
    held_.clear();
    outage_ = settling_ = backTold_ = pingPong_ = false;
}
