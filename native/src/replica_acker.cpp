/*
 * Turns stored log positions into confirmed ones by sending a SET and a WAIT for each ask and
 * matching their replies to asks_, oldest first. The ask begins in stored(), and onReplies() hands
 * each reply to take(), which confirms it, leaves a retry in again_ and due_ for pump(), or sends
 * it on to recount(). Trouble goes to the course, and the replies after it are left unread.
 */
#include "replica_acker.h"

#include <algorithm>

using std::chrono::milliseconds;

ReplicaAcker::ReplicaAcker(SessionCourse& course, SessionRoute& route, LogWriter& writer,
                           CommandLink& commands, SessionLife& life, const SessionMember& member)
    : course_(course), route_(route), writer_(writer), commands_(commands), life_(life), member_(member) {}

void ReplicaAcker::confirm(uint64_t seq) {
    writer_.confirm(seq);
    life_.wrote(Clock::now());
}

void ReplicaAcker::stored(uint64_t seq, bool relayed) {
    if (replicas_ == 0)
        confirm(seq);
    else if (!relayed)
        ask(seq);
}

void ReplicaAcker::ask(uint64_t seq) {
    if (!link_.append({"SET", member_.key("ack:" + member_.client()), std::to_string(seq), "EX",
                       std::to_string(SessionMember::kKeySeconds)},
                      kSet) ||
        !link_.append({"WAIT", "1", std::to_string(kWaitMs)}, kWait) || !link_.push()) {
        course_.loseLink(link_);
        return;
    }
    // Noted only once the link took both commands, so each entry in asks_ has a SET and a WAIT
    // reply to come.
    asked(seq, Clock::now());
}

void ReplicaAcker::asked(uint64_t seq, Clock::time_point at) { asks_.push_back({seq, false, at}); }

void ReplicaAcker::pump(Clock::time_point now) {
    if (!again_ || now < due_) return;
    const uint64_t seq = *again_;
    again_.reset();
    ask(seq);
}

ReplicaAcker::Clock::time_point ReplicaAcker::nextDue(Clock::time_point by) const {
    return again_ ? std::min(by, due_) : by;
}

void ReplicaAcker::onReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = link_.receive(got);
    for (auto& [tag, reply] : got) {
        if (!course_.connected()) return;
        const Step step = take(tag, reply, Clock::now());
        if (step.kind == Step::Kind::stop) return;
        if (step.kind == Step::Kind::recount && !recount(step.seq)) return;
    }
    // A failed link is told after the replies that came with it, so confirmations already received
    // still count.
    if (course_.connected() && !ok) course_.loseLink(link_);
}

ReplicaAcker::Step ReplicaAcker::take(int tag, const RedisReply& reply, Clock::time_point now) {
    const Step stop{Step::Kind::stop};
    // A reply with no ask outstanding cannot be matched, and the code below relies on asks_ having
    // a front.
    if (asks_.empty()) {
        course_.fault("the replica's confirmation", reply);
        return stop;
    }
    if (tag == kSet) {
        if (reply.isStatus("OK")) return {};
        if (!reply.isError()) {
            course_.fault("SET", reply);
            return stop;
        }
        const auto kind = classifyError(reply.error());
        if (kind == RedisFailure::redirect) {
            const auto turn = route_.redirected(reply.error(), link_.endpoint());
            if (turn.kind == SessionRoute::Turn::Kind::moved) {
                course_.follow("the session's slot moved to " + turn.to.address());
                return stop;
            }
        } else if (kind != RedisFailure::tryAgain) {
            course_.judge(reply.error());
            return stop;
        }
        // The ask stays at the front, because its WAIT reply is still to come and is what removes
        // it.
        asks_.front().spoiled = true;  // the slot is migrating: ask again in a moment
        return {};
    }
    if (reply.isError()) {
        // WAIT ended by the server (a failover unblocks it): judged like any error reply.
        course_.judge(reply.error());
        return stop;
    }
    const auto confirmed = reply.integer();
    if (!confirmed) {
        course_.fault("WAIT", reply);
        return stop;
    }
    const Ask ask = asks_.front();
    asks_.pop_front();
    // A spoiled ask is repeated whatever WAIT counted, since its SET never went in. Otherwise a
    // count of 0 after 200 ms is asked again 1000 ms after the first ask, while a 0 after 500 ms
    // or more goes to recount(). Keeping the larger seq lets one retry cover both: with 7 waiting
    // and 9 spoiled, 9 is asked.
    if (ask.spoiled || (*confirmed < 1 && now - ask.at < milliseconds(kWaitMs / 2))) {
        // Asked again after a pause: a server that answers at once is never asked in a loop.
        again_ = std::max(again_.value_or(0), ask.seq);
        due_ = ask.at + milliseconds(kWaitMs);
        return {};
    }
    if (*confirmed >= 1) {
        confirm(ask.seq);
        return {};
    }
    return {Step::Kind::recount, ask.seq};
}

bool ReplicaAcker::recount(uint64_t seq) {
    // No replica confirmed in time: keep the records and ask again, unless none is left.
    const auto replicas = commands_.replicaCount();
    if (!replicas) return false;  // the course was told
    // The new count also steers stored(): at zero, later records are confirmed without an ask.
    replicas_ = *replicas;
    if (replicas_ > 0)
        ask(seq);
    else
        confirm(seq);
    return true;
}

void ReplicaAcker::drop() {
    link_.close();
    asks_.clear();
    again_.reset();
}
