#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

// Where a server is and who we are to it.
struct RedisEndpoint {
    std::string host;
    int port = 6379;
    std::string user;      // empty: the default user
    std::string password;  // empty with no user: no AUTH
    bool operator==(const RedisEndpoint& o) const { return host == o.host && port == o.port; }
    [[nodiscard]] std::string address() const { return host + ":" + std::to_string(port); }
};

// A cluster's answer that the key lives elsewhere: "MOVED <slot> <host:port>" or "ASK ...".
struct RedisRedirect {
    bool ask = false;
    std::string host;
    int port = 0;
    static std::optional<RedisRedirect> parse(const std::string& error);
    // Where to go instead of `asked`, with the same credentials; an empty host is the node asked.
    [[nodiscard]] RedisEndpoint target(RedisEndpoint asked) const {
        if (!host.empty()) asked.host = host;
        asked.port = port;
        return asked;
    }
};

// One hiredis connection, owned by the session's worker thread. A transport failure leaves the
// link broken (ok() false); the session then drops all links and reconnects. An error reply of the
// server leaves the link usable and is kept in replyError() for the caller to judge.
class RedisLink {
public:
    enum class Login { ok, failed, refused };

    RedisLink() = default;
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects, authenticates before anything else, then names the client. `refused` is a server
    // that answered but would not take the credentials.
    [[nodiscard]] Login connect(const RedisEndpoint& at, const std::string& name, int timeoutMs);
    void close();
    [[nodiscard]] bool ok() const { return ctx_ != nullptr && !broken_; }
    [[nodiscard]] int fd() const;
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& replyError() const { return replyError_; }
    [[nodiscard]] const RedisEndpoint& endpoint() const { return at_; }
    void fail(const std::string& what);

    // Runs one command and waits for its reply; nullptr on failure: a broken link, or an error
    // reply (replyError() says which). The caller frees the reply with freeReply.
    [[nodiscard]] redisReply* command(const std::vector<std::string>& args);
    // Runs a command whose reply only matters as success; an error reply breaks the link.
    bool run(const std::vector<std::string>& args);

    // Pipelining: queue commands, then collect their replies in order (error replies included).
    bool append(const std::vector<std::string>& args);
    [[nodiscard]] redisReply* nextReply();
    // Writes what append queued without waiting for the replies (they come through receive).
    bool push() { return ok() && flush(); }

    // For the blocking reader and the subscriber: send without waiting, then collect replies
    // once the socket is readable.
    bool send(const std::vector<std::string>& args);
    // Reads what arrived; the complete replies go to `out`. False when the link broke.
    bool receive(std::vector<redisReply*>& out);

    static void freeReply(redisReply* reply);
    static bool isError(const redisReply* reply);
    static std::string text(const redisReply* reply);

private:
    bool flush();

    redisContext* ctx_ = nullptr;
    bool broken_ = false;
    bool unsent_ = false;  // append queued what flush has not written yet
    std::string error_;
    std::string replyError_;
    RedisEndpoint at_;
};
