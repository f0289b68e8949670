#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "redis_link.h"
#include "redis_reply.h"
#include "session_course.h"
#include "session_member.h"
#include "session_route.h"

// The command link: one command at a time and its whole reply, following the route when a server
// redirects it (MOVED moves the session, ASK sends that one command to the importing node). Each
// reply is read as the type its command returns: an error reply is judged, a reply of any other
// type is the server's fault, and either ends the session's round. Every result is nullopt (or
// false) once the session was lost or moved.
class CommandLink {
public:
    CommandLink(SessionCourse& course, SessionRoute& route, const SessionMember& member);

    // The link itself, for looking for the session's node, keep-alives and polling.
    [[nodiscard]] RedisLink& link() { return link_; }

    // Any reply, an error reply too; only a redirect is followed.
    std::optional<RedisReply> call(const std::vector<std::string>& args);
    bool ok(const std::vector<std::string>& args);
    std::optional<int64_t> integer(const std::vector<std::string>& args);
    // A bulk string, or nil (the empty optional inside).
    std::optional<std::optional<std::string>> text(const std::vector<std::string>& args);
    // SET ... NX: true when it was set, false when the key was there.
    std::optional<bool> setIfNone(const std::vector<std::string>& args);
    // Commands sent together, their replies in order; not redirected (they go to the session's node).
    std::optional<std::vector<RedisReply>> pipeline(const std::vector<std::vector<std::string>>& commands);
    // How many replicas the node has (0 where we may not ask); nullopt when the link broke or the
    // server answered wrongly (the link is failed then, and says why).
    std::optional<int> replicaCount();
    // The server's version ("7.0.15"), from HELLO, which every user may send, else from INFO; ""
    // when an old server says nothing of it. Nullopt when the link broke or the server answered
    // wrongly (the course was told).
    std::optional<std::string> serverVersion();
    // Whether `version` is `major.minor` or later ("" is older than anything).
    static bool atLeast(const std::string& version, int major, int minor);

    // The judgement of each kind on a reply had: what the caller gets, or nullopt after telling the
    // session.
    std::optional<bool> asOk(const std::string& command, const RedisReply& reply);
    std::optional<int64_t> asInteger(const std::string& command, const RedisReply& reply);
    std::optional<std::optional<std::string>> asText(const std::string& command, const RedisReply& reply);
    std::optional<bool> asSetIfNone(const RedisReply& reply);

    // Between commands only keep-alives are due: any other reply is one nobody asked for.
    void onReplies();

private:
    SessionCourse& course_;
    SessionRoute& route_;
    const SessionMember& member_;
    RedisLink link_;
};
