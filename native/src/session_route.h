#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis_reply.h"

// Which node holds the session. Every link asks it where to go when a server redirects: `MOVED`
// makes the named node the session's node (all links follow it there), `ASK` sends one command
// there while its slot migrates.
class SessionRoute {
public:
    // A slot half migrated (TRYAGAIN), or between its states: the same command this much later.
    static constexpr std::chrono::milliseconds kTryAgain{100};

    struct Turn {
        enum class Kind { none, moved, ask } kind = Kind::none;
        RedisEndpoint to;
    };

    void reset(std::optional<RedisEndpoint> seed);
    [[nodiscard]] const std::optional<RedisEndpoint>& seed() const { return seed_; }
    [[nodiscard]] const std::optional<RedisEndpoint>& node() const { return node_; }
    [[nodiscard]] bool cluster() const { return cluster_; }
    // Who logs in, for a log line.
    [[nodiscard]] std::string user() const { return seed_ ? seed_->userName() : std::string("default"); }
    void setCluster(bool cluster) { cluster_ = cluster; }
    // A cluster's notices stay on the session's shard (SPUBLISH, Redis 7); an older cluster
    // broadcasts them to every node.
    void setShardedNotices(bool sharded) { sharded_ = sharded; }
    [[nodiscard]] bool shardedNotices() const { return cluster_ && sharded_; }

    // Where to look for the session, in order: the node last used, the seed, every node the cluster
    // named; those that did not answer when last tried come after all the others, so a machine that
    // no longer answers is not the first one asked again and again.
    [[nodiscard]] std::vector<RedisEndpoint> candidates() const;
    void settle(const RedisEndpoint& node) { node_ = node; }
    // What a node did when last looked for the session on it: answered (or refused at once), or
    // not within its share of the attempt.
    void answered(const RedisEndpoint& node, bool answered);
    // An error reply seen on any link of `asked` (the session's node unless said otherwise).
    Turn redirected(std::string_view error, const std::optional<RedisEndpoint>& asked = std::nullopt);
    // A CLUSTER SLOTS reply: every node it names; false when the reply has not that shape.
    [[nodiscard]] bool learn(const RedisReply& slots);
    [[nodiscard]] const std::vector<RedisEndpoint>& known() const { return known_; }

private:
    std::optional<RedisEndpoint> seed_, node_;
    std::vector<RedisEndpoint> known_;
    std::vector<RedisEndpoint> silent_;  // did not answer when last tried
    bool cluster_ = false;
    bool sharded_ = true;
};
