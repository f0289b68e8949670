/*
 * Keeps the session's current node and its fallbacks up to date from what servers reply, without
 * contacting one itself. A MOVED error replaces the node through redirected, and a slots reply
 * replaces the known list through learn; either one marks the server as a cluster. candidates then
 * merges node, seed and known nodes, using the record that answered keeps in silent_.
 */
#include "session_route.h"

#include <hiredis/hiredis.h>

#include <algorithm>

void SessionRoute::reset(std::optional<RedisEndpoint> seed) {
    seed_ = std::move(seed);
    node_.reset();
    known_.clear();
    silent_.clear();
    // sharded_ keeps its value across a reset.
    cluster_ = false;
}

std::vector<RedisEndpoint> SessionRoute::candidates() const {
    std::vector<RedisEndpoint> out;
    auto add = [&](const RedisEndpoint& e) {
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    };
    if (node_) add(*node_);
    if (seed_) add(*seed_);
    for (const auto& k : known_) add(k);
    // The partition must be stable to keep the order of preference within both groups: node A,
    // seed B and known A, C, with A silent, give B, C, A.
    std::stable_partition(out.begin(), out.end(), [&](const RedisEndpoint& e) {
        return std::find(silent_.begin(), silent_.end(), e) == silent_.end();
    });
    return out;
}

void SessionRoute::answered(const RedisEndpoint& node, bool answered) {
    const auto it = std::find(silent_.begin(), silent_.end(), node);
    if (answered && it != silent_.end()) silent_.erase(it);
    if (!answered && it == silent_.end()) silent_.push_back(node);
}

SessionRoute::Turn SessionRoute::redirected(std::string_view error,
                                            const std::optional<RedisEndpoint>& asked) {
    const auto redirect = RedisRedirect::parse(error);
    const std::optional<RedisEndpoint>& from = asked ? asked : (node_ ? node_ : seed_);
    if (!redirect || !from) return {};
    Turn turn;
    turn.to = redirect->target(*from);
    cluster_ = true;
    if (redirect->ask) {
        turn.kind = Turn::Kind::ask;
    } else {
        turn.kind = Turn::Kind::moved;
        node_ = turn.to;
    }
    return turn;
}

bool SessionRoute::learn(const RedisReply& slots) {
    // [[first, last, [host, port, id...], replicas...], ...]
    if (!slots.isArray()) return false;
    std::vector<RedisEndpoint> nodes;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const redisReply* range = slots.at(i);
        if (!RedisReply::isArrayOf(range, 3) || !RedisReply::integerOf(range->element[0]) ||
            !RedisReply::integerOf(range->element[1]))
            return false;
        for (std::size_t n = 2; n < range->elements; ++n) {
            const redisReply* node = range->element[n];
            if (!RedisReply::isArrayOf(node, 2)) return false;
            const auto host = RedisReply::bulkOf(node->element[0]);
            const auto port = RedisReply::integerOf(node->element[1]);
            if (!host || !port || *port <= 0 || *port > 65535) return false;
            // Starting from the seed carries over whatever it holds besides host and port.
            RedisEndpoint e = seed_ ? *seed_ : RedisEndpoint{};
            // An empty host means the node in use; with no node set it stays empty.
            e.host = host->empty() && node_ ? node_->host : *host;
            e.port = int(*port);
            if (std::find(nodes.begin(), nodes.end(), e) == nodes.end()) nodes.push_back(e);
        }
    }
    cluster_ = true;
    // Replaced only after the whole reply parsed, so a malformed one changes nothing; an empty
    // array keeps the old list yet returns true.
    if (!nodes.empty()) known_ = std::move(nodes);
    return true;
}
