#include "session_life.h"

#include <algorithm>

SessionLife::SessionLife(std::function<void(int64_t)> post, std::function<void(const std::string&)> log)
    : post_(std::move(post)), log_(std::move(log)) {}

void SessionLife::post(int64_t code) {
    if (holding_)
        held_.push_back(code);
    else
        postNow(code);
}

void SessionLife::postNow(int64_t code) {
    if (leaving_) return;
    // "Connected" is told once per connection, however often the links follow a moving slot.
    if (code == 2) connectedTold_ = true;
    if (code == 3) connectedTold_ = false;
    post_(code);
}

void SessionLife::start(Clock::time_point now) {
    outage_ = failedTold_ = electing_ = holding_ = silent_ = joined_ = wrote_ = read_ = false;
    settling_ = backTold_ = pingPong_ = relapse_ = connectedTold_ = refused_ = leaving_ = false;
    failures_ = moves_ = 0;
    held_.clear();
    lastReason_.clear();
    lastMove_ = {};
    postNow(0);
    postNow(1);
    next_ = now;
}

void SessionLife::linked(bool silent) {
    silent_ = silent;
    wrote_ = read_ = false;
    holding_ = outage_;
    held_.clear();
    if (!silent_ && !connectedTold_) post(2);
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
    relapse_ = false;  // it was a flicker
    refused_ = false;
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
        if (!backTold_ || (code != 2 && code != 7)) postNow(code);
    backTold_ = true;
}

void SessionLife::over() {
    if (!backTold_) release();
    outage_ = settling_ = backTold_ = pingPong_ = relapse_ = false;
    failedTold_ = false;
    failures_ = 0;
}

void SessionLife::healthy(Clock::time_point now) {
    if (settling_ && now - provenAt_ >= kSettle) over();
}

void SessionLife::beginOutage(Trouble trouble, Clock::time_point now) {
    outage_ = true;
    backTold_ = relapse_ = false;
    outageSince_ = now;
    failures_ = 0;
    failedTold_ = false;
    electing_ = trouble == Trouble::electing;
    postNow(3);
    next_ = now + kFirstRetry;
}

void SessionLife::failed(const std::string& why, Trouble trouble, Clock::time_point now) {
    if (trouble == Trouble::moving) {
        moved(now, why);
        return;
    }
    healthy(now);
    settling_ = false;  // broke again before it settled: the same outage goes on
    if (silent_ && trouble != Trouble::refused && now - lastMove_ < kMovePatience) {
        next_ = now + kFirstRetry;  // still following the slot: nothing to tell yet
        return;
    }
    holding_ = false;
    held_.clear();
    silent_ = false;
    refused_ = false;
    // After the way back was told, a fault is told only once the session fails to come back from
    // it: until then it may be a flicker. What the user must mend is told at once.
    const bool flicker = outage_ && backTold_ && !relapse_ && trouble != Trouble::refused;
    const bool begins = !outage_ || (backTold_ && !flicker);
    // Each outage told begins with a line of its own; then each change of reason.
    if (begins || why != lastReason_) {
        log_((begins ? "[mars] connection lost: " : "[mars] still no session: ") + why);
        lastReason_ = why;
    }
    if (begins) {
        beginOutage(trouble, now);
        if (trouble == Trouble::refused) {
            remind(now);
            next_ = now + kLongestRetry;
        }
        return;
    }
    if (flicker) relapse_ = true;
    ++failures_;
    electing_ = trouble == Trouble::electing && now - outageSince_ < kElectionPatience;
    if (electing_) {
        next_ = now + kFirstRetry;
        return;
    }
    // Credentials the user must mend are told whenever they are refused; anything else only
    // while status 3's toast is still up.
    if (trouble == Trouble::refused)
        remind(now);
    else if (failures_ >= 3 && now - outageSince_ <= kFailedWithin && !backTold_)
        tellFailed();
    const auto delay = trouble == Trouble::refused
                           ? kLongestRetry
                           : std::min(kLongestRetry, kFirstRetry * (1 << std::min(failures_, 5)));
    next_ = now + delay;
}

void SessionLife::tellFailed() {
    if (failedTold_) return;
    failedTold_ = true;
    postNow(4);
}

void SessionLife::remind(Clock::time_point now) {
    refused_ = true;
    failedTold_ = true;
    postNow(4);
    remindAt_ = now + kRemindEvery;
}

void SessionLife::tick(Clock::time_point now) {
    if (refused_) {
        if (now >= remindAt_) remind(now);
        return;
    }
    const bool firstSinceDue = lookedAt_ < outageSince_ + kFailedAt;
    lookedAt_ = now;
    // Once the way back was told, the outage goes on quietly until it settles.
    if (!outage_ || failedTold_ || electing_ || holding_ || backTold_) return;
    // Due while status 3's toast is up; a worker that a loaded machine kept from looking then tells
    // it at its first look after, late rather than never.
    const auto lasted = now - outageSince_;
    if (lasted >= kFailedAt && (lasted <= kFailedWithin || firstSinceDue)) tellFailed();
}

SessionLife::Clock::time_point SessionLife::failedDue(Clock::time_point now) const {
    if (refused_) return remindAt_;
    const auto due = outageSince_ + kFailedAt;
    if (!outage_ || failedTold_ || electing_ || holding_ || backTold_ ||
        (now - outageSince_ > kFailedWithin && lookedAt_ >= due))
        return Clock::time_point::max();
    return due;
}

void SessionLife::moved(Clock::time_point now, const std::string& why) {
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
        // An outage of its own even right after another one's way back was told.
        if (first && backTold_) outage_ = false;
        failed(why, Trouble::network, now);
        pingPong_ = true;
        if (first) tellFailed();
        return;
    }
    // The first join still tells statuses 2 and 7, and so does the way back from an outage.
    silent_ = joined_ && (!outage_ || backTold_);
    next_ = soon ? now + kFirstRetry : now;
}

void SessionLife::retryNow(Clock::time_point now) { next_ = now; }

void SessionLife::ended() {
    holding_ = false;
    held_.clear();
    outage_ = settling_ = backTold_ = pingPong_ = relapse_ = refused_ = false;
}
