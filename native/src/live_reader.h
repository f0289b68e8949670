#pragma once

#include <chrono>
#include <optional>

#include "board_port.h"
#include "log_reader.h"
#include "redis_link.h"
#include "session_copy.h"
#include "session_course.h"
#include "session_life.h"
#include "session_member.h"
#include "session_route.h"

// Reads the session's log as it grows, one blocking read at a time, and hands the peers' entries
// to the board. The first read after the links came up does not block, so its answer proves the
// link at once; a block that came back at once with nothing waits out its time before the next.
// While the slot migrates the log goes ahead on the importing node, and is read there (after
// ASKING, on a link of its own); MOVED moves the session.
class LiveReader {
public:
    using Clock = std::chrono::steady_clock;

    LiveReader(SessionCourse& course, SessionRoute& route, LogReader& reader, SessionCopy& copy,
               SessionLife& life, const BoardPort& board, const SessionMember& member);

    [[nodiscard]] RedisLink& link() { return link_; }
    [[nodiscard]] RedisLink& askLink() { return askLink_; }

    // The links are up: the first read goes at once.
    void resume(Clock::time_point now) { due_ = now; }
    // Sends the next read when none is out and it is due.
    void pump(Clock::time_point now);
    [[nodiscard]] Clock::time_point nextDue(Clock::time_point by) const;
    // Where the log is read while the slot migrates (nothing: on the session's node).
    [[nodiscard]] const std::optional<RedisEndpoint>& importing() const { return importing_; }

    // What arrived on one of the two links.
    void onReplies(RedisLink& link);
    // Notes a read that went out; its reply comes to take().
    void armed(Clock::time_point at);
    // The rules for a read's reply from `asked`, without I/O; false when the session was told.
    bool take(const RedisReply& reply, const RedisEndpoint& asked, Clock::time_point now);
    void drop();

    enum Tag { kAsking = 1, kRead };

private:
    void arm(Clock::time_point now);

    SessionCourse& course_;
    SessionRoute& route_;
    LogReader& reader_;
    SessionCopy& copy_;
    SessionLife& life_;
    const BoardPort& board_;
    const SessionMember& member_;
    RedisLink link_, askLink_;
    std::optional<RedisEndpoint> importing_;  // where the log went ahead while the slot migrates
    bool armed_ = false;
    bool proven_ = false;
    Clock::time_point armedAt_{}, due_{};
};
