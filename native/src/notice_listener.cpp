/*
 * Subscribes a link to the session's notice channel, then sorts what arrives on it into board
 * events, status answers and the owner's close. The link must be connected before subscribing, and
 * replies are read only after that succeeded. Publishing and the owner lookup go over the separate
 * command link, because the subscribed one is kept for messages. Trouble met while reading goes to
 * the course, and the caller learns only whether the owner closed.
 */
#include "notice_listener.h"

NoticeListener::NoticeListener(SessionCourse& course, SessionRoute& route, CommandLink& commands,
                               const BoardPort& board, const SessionMember& member)
    : course_(course), route_(route), commands_(commands), board_(board), member_(member) {}

std::optional<SessionCourse::Failure> NoticeListener::subscribe() {
    // Sharded pub/sub keeps a session's notices on the shard that holds its slot.
    const auto reply =
        link_.command(NoticeChannel::subscribe(route_.shardedNotices(), member_.key("notice")));
    if (!reply) return SessionCourse::Failure{link_.error(), SessionCourse::Trouble::network};
    if (reply->isError() && classifyError(reply->error()) == RedisFailure::redirect) {
        // The slot moved (or is moving) since its node was found: follow it quietly, as every link
        // does. The course is told here; the failure returned is only its echo.
        const auto turn = route_.redirected(reply->error(), link_.endpoint());
        if (turn.kind != SessionRoute::Turn::Kind::none) {
            course_.follow("the notice channel's slot " +
                           std::string(turn.kind == SessionRoute::Turn::Kind::moved ? "moved" : "is moving") +
                           " to " + turn.to.address());
            return SessionCourse::Failure{"following the notice channel's slot",
                                          SessionCourse::Trouble::network};
        }
    }
    // A redirect that gave no turn to follow ends here too, reported like any other error.
    if (reply->isError()) {
        const auto trouble = SessionCourse::troubleOf(reply->error());
        return SessionCourse::Failure{
            trouble == SessionCourse::Trouble::refused
                ? SessionCourse::refusal(link_.endpoint().userName(), reply->error())
                : "subscribing to the notices failed: " + reply->error(),
            trouble};
    }
    if (NoticeChannel::read(*reply).kind != NoticeChannel::Push::Kind::subscribed)
        return SessionCourse::Failure{"the server answered the subscription with " + reply->describe(),
                                      SessionCourse::Trouble::network};
    // Only after the confirmation: with pushes off, the link would take a message for the answer
    // to a PING, or break on it as a reply nobody asked for.
    link_.allowPushes(true);
    return std::nullopt;
}

bool NoticeListener::publish(const std::string& kind, const std::string& json) {
    // The reply is the number of receivers, and 0 is as good as any: only a missing number makes
    // this false.
    return commands_
        .integer(NoticeChannel::publish(route_.shardedNotices(), member_.key("notice"), member_.client(),
                                        kind, json))
        .has_value();
}

bool NoticeListener::onReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    // A failed receive may still hand over messages extracted before the bad one, so they are
    // heard before the failure is looked at.
    const bool ok = link_.receive(got);
    bool closed = false;
    for (auto& [tag, reply] : got) {
        const Heard heard = take(reply);
        // The rest of the batch is left unread, and a close heard earlier in it no longer counts.
        if (heard == Heard::stop) return false;
        if (heard == Heard::closed) closed = true;
    }
    if (closed) return true;
    if (course_.connected() && !ok) course_.loseLink(link_);
    return false;
}

NoticeListener::Heard NoticeListener::take(const RedisReply& reply) {
    const auto push = NoticeChannel::read(reply);
    switch (push.kind) {
        case NoticeChannel::Push::Kind::subscribed:
            return Heard::more;
        case NoticeChannel::Push::Kind::unreadable:
            board_.log("[mars] unreadable notice dropped");
            return Heard::more;
        case NoticeChannel::Push::Kind::left:
            // The server drops sharded subscribers when the slot leaves it.
            course_.follow("the notice channel left " + link_.endpoint().address());
            return Heard::stop;
        case NoticeChannel::Push::Kind::fault:
            course_.fault("the notice channel", reply);
            return Heard::stop;
        case NoticeChannel::Push::Kind::notice:
            break;
    }
    // The server delivers our own notices back to us, since they are published on another link
    // than the one subscribed.
    if (push.from == member_.client()) return Heard::more;
    if (push.notice == "laserPen") {
        board_.event("laserPen", push.json);
    } else if (push.notice == "requestStatus" && member_.owner()) {
        board_.status(47);
    } else if (push.notice == "close" && !member_.owner()) {
        // The owner may have come back under a new connection since we looked.
        if (push.from != ownerClient_) {
            const auto owner = commands_.text({"GET", member_.key("owner")});
            // No answer at all, unlike an absent key, which becomes an empty owner below.
            if (!owner) return Heard::stop;
            ownerClient_ = owner->value_or("");
        }
        // With the owner key absent and a notice that names no sender, both sides are empty and
        // would match; the first test keeps that from closing the session.
        if (!push.from.empty() && push.from == ownerClient_) return Heard::closed;
        board_.log("[mars] close notice from client '" + push.from +
                   "', which is not the owner's connection: ignored");
    }
    return Heard::more;
}

void NoticeListener::drop() {
    // Pushes go off again so that the login and subscription on the next connection are checked
    // strictly, reply by reply.
    link_.close();
    link_.allowPushes(false);
}
