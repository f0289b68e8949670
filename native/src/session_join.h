#pragma once

#include <functional>
#include <optional>
#include <string>

#include "board_port.h"
#include "command_link.h"
#include "log_reader.h"
#include "log_writer.h"
#include "notice_listener.h"
#include "session_copy.h"
#include "session_course.h"
#include "session_life.h"
#include "session_member.h"
#include "session_seeder.h"

// Joining the session once its node is linked: the epoch (the seeder), this board among the
// members with its version, then the history. The first join hands the board the whole log and
// the latest status; a later one what it missed, read from where it was (or from where a batch
// of unknown fate began: exactly the records of ours found there count as delivered). The log is
// read in pages, so a long session never needs one giant reply.
class SessionJoin {
public:
    // What the members' versions warn of: an older board in the session, an owner with a newer one.
    struct Versions {
        bool older = false, newerOwner = false;
    };

    SessionJoin(SessionCourse& course, CommandLink& commands, SessionSeeder& seeder, NoticeListener& notices,
                const SessionMember& member, SessionLife& life, LogWriter& writer, LogReader& reader,
                SessionCopy& copy, const BoardPort& board);

    // `silent`: the join follows a moved slot, and the board has everything unless something came.
    bool join(bool silent);
    void clear();

    // The other members' versions in an HGETALL reply; nullopt when it has not that shape.
    static std::optional<Versions> versionsOf(const RedisReply& members, const std::string& me, int version);
    // Where a history is read from: the whole log, or after what was applied and what is uncertain.
    static std::string historyStart(bool full, const std::string& scanFrom, const std::string& deliverAfter);

private:
    bool publishVersions();
    bool deliverHistory(bool full, bool silent, const std::string& scanFrom, const std::string& deliverAfter);
    bool readRange(const std::string& start, const std::function<void(LogEntry&)>& each);
    std::optional<std::optional<std::string>> status();

    SessionCourse& course_;
    CommandLink& commands_;
    SessionSeeder& seeder_;
    NoticeListener& notices_;
    const SessionMember& member_;
    SessionLife& life_;
    LogWriter& writer_;
    LogReader& reader_;
    SessionCopy& copy_;
    const BoardPort& board_;
    bool joined_ = false;
    bool askedForStatus_ = false;
};
