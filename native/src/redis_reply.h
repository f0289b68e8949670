#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "redis_endpoint.h"

struct redisReply;

// One reply of the server, owned. Every command's reply is read as the type that command returns:
// the accessors give nothing for any other type, and the caller takes that as the server's fault.
class RedisReply {
public:
    RedisReply() = default;
    explicit RedisReply(redisReply* reply);

    [[nodiscard]] bool empty() const { return !reply_; }
    [[nodiscard]] const redisReply* raw() const { return reply_.get(); }

    [[nodiscard]] bool isError() const;
    [[nodiscard]] bool isNil() const;
    [[nodiscard]] bool isArray() const;
    // A status reply, or one equal to `expected`.
    [[nodiscard]] bool isStatus(std::string_view expected = {}) const;
    [[nodiscard]] std::optional<int64_t> integer() const;
    [[nodiscard]] std::optional<std::string> bulk() const;  // a bulk string, not nil
    [[nodiscard]] std::string error() const;                // the text of an error reply
    [[nodiscard]] std::string describe() const;             // its type, for a log line

    // Elements of an array reply (views into it).
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] const redisReply* at(std::size_t i) const;

    // The same checks on an element.
    static std::optional<std::string> bulkOf(const redisReply* r);
    static std::optional<int64_t> integerOf(const redisReply* r);
    static bool isArrayOf(const redisReply* r, std::size_t minSize = 0);
    static std::string_view textOf(const redisReply* r);  // bulk, status or error text, else empty

private:
    struct Free {
        void operator()(redisReply* r) const;
    };
    std::unique_ptr<redisReply, Free> reply_;
};

// What an error reply means to the library.
enum class RedisFailure {
    redirect,  // MOVED, ASK: the slot is on another node
    tryAgain,  // TRYAGAIN: a slot half migrated; the same command goes again soon
    refused,   // NOAUTH, WRONGPASS, NOPERM, a script's command forbidden: these credentials will not do
    // READONLY, UNBLOCKED: the node is no longer the session's master (a failover, planned or
    // not); the session looks for its node again, as after a moved slot
    nodeChanged,
    busy,  // anything else (OOM, LOADING, BUSY, MASTERDOWN, CLUSTERDOWN...): later
};
RedisFailure classifyError(std::string_view error);
// How a server words a script's command that the user's ACL forbids.
inline constexpr std::string_view kScriptRefused = "The user executing the script can't";
// CLUSTERDOWN and MASTERDOWN: a cluster that is choosing the slot's new master.
bool electingError(std::string_view error);

// A cluster's answer that the key lives elsewhere: "MOVED <slot> <host:port>" or "ASK ...".
struct RedisRedirect {
    bool ask = false;
    std::string host;
    int port = 0;
    static std::optional<RedisRedirect> parse(std::string_view error);
    // Where to go instead of `asked`, with the same credentials; an empty host is the node asked.
    [[nodiscard]] RedisEndpoint target(RedisEndpoint asked) const;
};
