#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

// One hiredis connection, owned by the session's worker thread. Every failure leaves the link
// broken (ok() false); the session then drops all links and reconnects.
class RedisLink {
public:
    RedisLink() = default;
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    [[nodiscard]] bool connect(const std::string& host, int port, const std::string& name, int timeoutMs);
    void close();
    [[nodiscard]] bool ok() const { return ctx_ != nullptr && !broken_; }
    [[nodiscard]] int fd() const;
    [[nodiscard]] const std::string& error() const { return error_; }

    // Runs one command and waits for its reply; nullptr on failure (an error reply included).
    // The caller frees the reply with freeReply.
    [[nodiscard]] redisReply* command(const std::vector<std::string>& args);
    // Runs a command whose reply only matters as success.
    bool run(const std::vector<std::string>& args);

    // For the blocking reader and the subscriber: send without waiting, then collect replies
    // once the socket is readable.
    bool send(const std::vector<std::string>& args);
    // Reads what arrived; the complete replies go to `out`. False when the link broke.
    bool receive(std::vector<redisReply*>& out);

    static void freeReply(redisReply* reply);

private:
    void fail(const std::string& what);

    redisContext* ctx_ = nullptr;
    bool broken_ = false;
    std::string error_;
};
