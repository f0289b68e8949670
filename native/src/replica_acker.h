#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "command_link.h"
#include "log_writer.h"
#include "redis_link.h"
#include "session_course.h"
#include "session_life.h"
#include "session_member.h"
#include "session_route.h"

// Asks a replica to confirm what the log writer stored, and tells the writer what it confirmed. A
// server blocks a client in WAIT, so this has a link of its own and the writer never waits for a
// replica: a slow one delays no stroke. Each ask is a small write of its own (wb:{S}:ack:<client>),
// which comes after our records in the replication stream, then WAIT: a replica that confirms it
// has our records too. An ask whose write was refused while the slot migrates, or that a server
// answered at once with no replica, is asked again after a pause, never in a loop; one that no
// replica confirmed in its full time is asked again while the node still has a replica. A
// confirmation proves that writes go in, as a stored batch does: records that a reconnect found in
// the log end an outage once a replica has them.
class ReplicaAcker {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kWaitMs = 1000;  // WAIT's own time

    // What a reply leaves to do.
    struct Step {
        enum class Kind {
            more,     // on with the next reply
            recount,  // no replica confirmed `seq` in time: is one left?
            stop,     // the session was told (lost or moved): read no further
        } kind = Kind::more;
        uint64_t seq = 0;
    };

    ReplicaAcker(SessionCourse& course, SessionRoute& route, LogWriter& writer, CommandLink& commands,
                 SessionLife& life, const SessionMember& member);

    [[nodiscard]] RedisLink& link() { return link_; }
    void setReplicas(int replicas) { replicas_ = replicas; }
    [[nodiscard]] int replicas() const { return replicas_; }

    // (`seq` here is the log writer's mark: the order records were stored in.)
    // The records up to `seq` are stored: delivered at once where the node has no replica, else
    // confirmed by one; stored on an importing node, they are looked for in its log once the slot
    // is there.
    void stored(uint64_t seq, bool relayed);
    // Sends an ask for the records up to `seq` and notes it.
    void ask(uint64_t seq);
    // Notes an ask the link took; its two replies come in order.
    void asked(uint64_t seq, Clock::time_point at);
    // Sends the ask that waited for its pause, once due.
    void pump(Clock::time_point now);
    [[nodiscard]] Clock::time_point nextDue(Clock::time_point by) const;
    // Asks unanswered, or one waiting to go again.
    [[nodiscard]] bool busy() const { return !asks_.empty() || again_.has_value(); }

    void onReplies();
    // The rules for one reply, without I/O.
    Step take(int tag, const RedisReply& reply, Clock::time_point now);
    // The links went: the asks with them (the writer keeps their records).
    void drop();

    enum Tag { kSet = 1, kWait };

private:
    bool recount(uint64_t seq);
    void confirm(uint64_t seq);

    SessionCourse& course_;
    SessionRoute& route_;
    LogWriter& writer_;
    CommandLink& commands_;
    SessionLife& life_;
    const SessionMember& member_;
    RedisLink link_;
    int replicas_ = 0;
    // Asked, in order: the last record each covers, and whether its write was refused.
    struct Ask {
        uint64_t seq = 0;
        bool spoiled = false;
        Clock::time_point at{};
    };
    std::deque<Ask> asks_;
    std::optional<uint64_t> again_;
    Clock::time_point due_{};
};
