#pragma once

#include <optional>

#include "redis_link.h"
#include "session_course.h"
#include "session_member.h"
#include "session_route.h"

// Looks for the node that holds the session, on the command link: the node last used first, then
// the one we were given, then every node the cluster named, each followed through its redirects;
// all of it by one deadline, however many nodes there are and whatever they do. A node that finds
// the session's slot its own (or on its way elsewhere, still its own until it has gone) becomes the
// session's node, and a cluster's nodes are learned from it for the next search.
class NodeSearch {
public:
    static constexpr int kMaxRedirects = 5;  // hops from one candidate

    NodeSearch(RedisLink& link, SessionRoute& route, const SessionMember& member);

    // Leaves the link on the session's node; else why not, and what kind of trouble that is.
    std::optional<SessionCourse::Failure> find(RedisClock::time_point deadline);

private:
    void learnCluster();

    RedisLink& link_;
    SessionRoute& route_;
    const SessionMember& member_;
};
