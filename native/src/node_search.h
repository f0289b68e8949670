#pragma once

#include <chrono>
#include <optional>

#include "redis_link.h"
#include "session_course.h"
#include "session_member.h"
#include "session_route.h"

// Looks for the node that holds the session, on the command link: the node last used first, then
// the one we were given, then every node the cluster named, each followed through its redirects;
// all of it by one deadline, however many nodes there are and whatever they do. Each candidate has
// an even share of what is left of that time (at least kLeastShare), so a machine that takes
// connections and never answers costs its share and not the attempt; it is tried after the others
// next time. A node that finds the session's slot its own (or on its way elsewhere, still its own
// until it has gone) becomes the session's node, and a cluster's nodes are learned from it for the
// next search. Redirects that come back to a node already asked (or go on past kMaxRedirects) end
// the search: the slot keeps moving.
class NodeSearch {
public:
    static constexpr int kMaxRedirects = 5;  // hops from one candidate
    static constexpr std::chrono::milliseconds kLeastShare{750};
    static constexpr std::chrono::milliseconds kQuick{100};  // a refusal, not a silence

    NodeSearch(RedisLink& link, SessionRoute& route, const SessionMember& member);

    // Leaves the link on the session's node; else why not, and what kind of trouble that is.
    std::optional<SessionCourse::Failure> find(RedisClock::time_point deadline);

private:
    void learnCluster();

    RedisLink& link_;
    SessionRoute& route_;
    const SessionMember& member_;
};
