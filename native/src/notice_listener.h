#pragma once

#include <optional>
#include <string>

#include "board_port.h"
#include "command_link.h"
#include "notice_channel.h"
#include "redis_link.h"
#include "session_course.h"
#include "session_member.h"
#include "session_route.h"

// The session's notices as this board hears and sends them: a link subscribed to the channel (on
// the session's shard, where a cluster holds it), laser samples handed to the board, the owner
// answering a status request, and the owner's close, which ends a participant's session. Only the
// close of the owner's current connection counts: another one is looked up before it is ignored.
class NoticeListener {
public:
    // What the notices heard so far mean for the session.
    enum class Heard {
        more,    // nothing for the session: on with the next one
        closed,  // the owner closed the whiteboard
        stop,    // the session was told (lost or moved): read no further
    };

    NoticeListener(SessionCourse& course, SessionRoute& route, CommandLink& commands, const BoardPort& board,
                   const SessionMember& member);

    [[nodiscard]] RedisLink& link() { return link_; }
    // Subscribes the linked link; the failure that leaves the session without its notices. A
    // redirect (the slot moved since its node was found) is followed like any moved slot.
    std::optional<SessionCourse::Failure> subscribe();
    // Sends a notice on the command link; false when the session was lost.
    bool publish(const std::string& kind, const std::string& json);
    // The client id of the owner's connection as the session's keys name it.
    void setOwner(std::string client) { ownerClient_ = std::move(client); }

    // Reads what arrived; true when the owner closed the whiteboard (then nothing else is done).
    bool onReplies();
    // The rules for one message of the subscribed link.
    Heard take(const RedisReply& reply);
    void drop();

private:
    SessionCourse& course_;
    SessionRoute& route_;
    CommandLink& commands_;
    const BoardPort& board_;
    const SessionMember& member_;
    RedisLink link_;
    std::string ownerClient_;
};
