#include "node_search.h"

#include <algorithm>

NodeSearch::NodeSearch(RedisLink& link, SessionRoute& route, const SessionMember& member)
    : link_(link), route_(route), member_(member) {}

std::optional<SessionCourse::Failure> NodeSearch::find(RedisClock::time_point deadline) {
    using Trouble = SessionCourse::Trouble;
    const std::string user = route_.user();
    std::string errors;
    bool found = false, answered = false, electing = false;
    std::string circle;  // nodes that sent the session round in a circle, when some did
    route_.setCluster(false);
    const std::vector<RedisEndpoint> candidates = route_.candidates();
    for (std::size_t i = 0; i < candidates.size() && !found && circle.empty(); ++i) {
        const auto start = RedisClock::now();
        if (start >= deadline) break;
        const auto share = std::max<RedisClock::duration>(
            kLeastShare, (deadline - start) / RedisClock::rep(candidates.size() - i));
        const auto until = std::min(deadline, start + share);
        RedisLink::Limit limit(until);
        // A node that failed at once (nobody listening) is cheap to ask first; one that let a full
        // share run out is not. One cut short by the attempt's end had no fair chance.
        auto failed = [&](const RedisEndpoint& node) {
            if (RedisClock::now() + kQuick < until)
                route_.answered(node, true);
            else if (until - start >= kLeastShare)
                route_.answered(node, false);
        };
        RedisEndpoint at = candidates[i];
        std::vector<RedisEndpoint> visited{at};
        for (int hop = 0; hop <= kMaxRedirects && !found; ++hop) {
            const auto login = link_.connect(at, member_.linkName("cmd"), until);
            if (login == RedisLink::Login::refused) {
                // Never the password: only who tried where.
                return SessionCourse::Failure{
                    "the server " + at.address() + " refused the login of user '" + at.userName() + "'",
                    Trouble::refused};
            }
            if (login == RedisLink::Login::failed) {
                errors += " " + link_.error() + ";";
                failed(at);
                break;
            }
            // Any command on a key of the session tells a cluster node whether the slot is its own.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - RedisClock::now());
            const auto reply =
                link_.command({"EXISTS", member_.key("epoch")}, int(std::max<int64_t>(1, left.count())));
            if (!reply) {
                errors += " " + link_.error() + ";";
                failed(at);
                break;
            }
            route_.answered(at, true);
            if (reply->integer()) {
                route_.settle(at);
                found = true;
                break;
            }
            if (!reply->isError()) {
                errors += " " + at.address() + " answered EXISTS with " + reply->describe() + ";";
                break;
            }
            answered = true;
            const std::string error = reply->error();
            const RedisFailure kind = classifyError(error);
            if (kind == RedisFailure::refused)
                return SessionCourse::Failure{SessionCourse::refusal(user, error), Trouble::refused};
            errors += " " + at.address() + ": " + error + ";";
            if (electingError(error)) electing = true;
            if (kind != RedisFailure::redirect) break;  // a server loading, out of memory...
            route_.setCluster(true);
            const auto redirect = RedisRedirect::parse(error);
            if (!redirect) break;  // names no node to go to
            if (redirect->ask) {
                // The slot is on its way elsewhere, and still this node's until it has gone.
                route_.settle(at);
                found = true;
                break;
            }
            at = redirect->target(at);
            // Nodes that send the session to each other (or on and on) disagree about its slot:
            // the slot keeps moving, which is the session's life to judge, not a search to go on.
            const bool seen = std::find(visited.begin(), visited.end(), at) != visited.end();
            visited.push_back(at);
            if (seen || hop == kMaxRedirects) {
                for (const RedisEndpoint& node : visited)
                    circle += (circle.empty() ? "" : " -> ") + node.address();
                break;
            }
        }
    }
    if (!circle.empty())
        return SessionCourse::Failure{"the session's slot keeps moving: " + circle, Trouble::moving};
    if (!found) {
        // A cluster that answers without a master for the slot is choosing one: try again soon.
        const bool choosing = electing || (answered && route_.cluster());
        return SessionCourse::Failure{"no server holds the session:" + errors,
                                      choosing ? Trouble::electing : Trouble::network};
    }
    learnCluster();
    if (!link_.ok()) return SessionCourse::Failure{link_.error(), Trouble::network};
    return std::nullopt;
}

void NodeSearch::learnCluster() {
    // A standalone server refuses CLUSTER commands; a cluster names every node, which is where
    // the session is looked for again after its node is lost.
    const auto reply = link_.command({"CLUSTER", "SLOTS"});
    if (!reply || reply->isError()) return;
    if (!route_.learn(*reply)) link_.fail("the server answered CLUSTER SLOTS with " + reply->describe());
}
