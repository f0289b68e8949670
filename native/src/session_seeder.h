#pragma once

#include <optional>
#include <string>

#include "board_port.h"
#include "command_link.h"
#include "log_reader.h"
#include "log_writer.h"
#include "replica_acker.h"
#include "session_copy.h"
#include "session_course.h"
#include "session_member.h"

// Whether the server still holds what this board applied, told by the session's epoch: the first
// board marks the session, and a server whose mark is gone or new lost it. Such a server is
// re-seeded from this board's copy, by one board only (the one that takes the lock; the owner at
// once, a participant after giving the owner time to do it first), and the others wait for it.
// Everyone then reads the new log from where the seed ended.
class SessionSeeder {
public:
    SessionSeeder(SessionCourse& course, CommandLink& commands, const SessionMember& member,
                  const SessionCopy& copy, LogWriter& writer, LogReader& reader, const ReplicaAcker& acker,
                  const BoardPort& board);

    // Learns or checks the epoch; after a re-seed the history is delivered after the seed's last
    // id and our own records are looked for in the whole new log. False when the session was lost.
    bool check(std::string& deliverAfter, std::string& scanFrom);
    void clear() { epoch_.clear(); }

    // The last id of a seed recorded as "<epoch> <last id>", when it was for `epoch`.
    static std::optional<std::string> seedOf(const std::string& epoch, const std::string& seeded);

private:
    bool reseed(std::string& seededId);
    bool waitForSeed(std::string& seededId, int timeoutMs);

    SessionCourse& course_;
    CommandLink& commands_;
    const SessionMember& member_;
    const SessionCopy& copy_;
    LogWriter& writer_;
    LogReader& reader_;
    const ReplicaAcker& acker_;
    const BoardPort& board_;
    std::string epoch_;
};
