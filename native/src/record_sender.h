#pragma once

#include <chrono>

#include "log_reader.h"
#include "log_writer.h"
#include "redis_link.h"
#include "replica_acker.h"
#include "session_course.h"
#include "session_life.h"
#include "session_member.h"
#include "session_route.h"

// Sends the log writer's batches on the writer link, one at a time, and hands it every reply.
// While the slot migrates, exactly the batch a server redirected with ASK goes to the importing
// node on a link of its own, after ASKING; MOVED moves the session. A stored batch is the first
// proof that writes go in again, and goes to the replica acker.
class RecordSender {
public:
    using Clock = std::chrono::steady_clock;

    RecordSender(SessionCourse& course, SessionRoute& route, LogWriter& writer, const LogReader& reader,
                 SessionLife& life, ReplicaAcker& acker, const SessionMember& member);

    [[nodiscard]] RedisLink& link() { return link_; }
    [[nodiscard]] RedisLink& askLink() { return askLink_; }

    // The links are up: the next batch may go at once.
    void resume(Clock::time_point now) { due_ = now; }
    // Sends the next batch when one is ready and due.
    void pump(Clock::time_point now);
    [[nodiscard]] Clock::time_point nextDue(Clock::time_point by) const;

    // What arrived on one of the two links.
    void onReplies(RedisLink& link);
    // The rules for one reply of the batch in flight, sent to the session's node or relayed.
    void take(const RedisReply& reply, bool relayed, Clock::time_point now);
    // The links went: what was on its way is of unknown fate.
    void drop();

    enum Tag { kTx = 1, kAsking };

private:
    void send(RedisLink& link, bool asking);

    SessionCourse& course_;
    SessionRoute& route_;
    LogWriter& writer_;
    const LogReader& reader_;
    SessionLife& life_;
    ReplicaAcker& acker_;
    const SessionMember& member_;
    RedisLink link_, askLink_;
    Clock::time_point due_{};
    bool relayed_ = false;  // the batch in flight went to the importing node
};
