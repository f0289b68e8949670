#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "redis_reply.h"
#include "reply_gauge.h"

struct redisContext;

using RedisClock = std::chrono::steady_clock;

// One connection to a server, owned by the session's worker thread. Nothing waits without a
// deadline: a command's whole reply is due within its time (5 s unless said otherwise), a write
// that the server does not take as well, and a wait ends early when urgent work is queued (the
// end of the session). A transport failure, a reply larger than the cap, an unreadable reply or
// one nobody asked for break the link (ok() false; error() says why); error replies of the server
// are replies and leave the link usable.
class RedisLink {
public:
    enum class Login { ok, failed, refused };
    static constexpr std::size_t kReplyCap = std::size_t(256) << 20;
    static constexpr int kReplyMs = 5000;
    static constexpr int kPush = -2;  // tag of a subscriber's message

    // What may cut a wait short: the worker's wake pipe, and whether the work queued is urgent.
    // `tick`, when set, is called as a wait goes on and says when it wants to be called next: what
    // is due while an attempt waits on a server (status 4) is told on time.
    struct Waker {
        int fd = -1;
        std::function<bool()> urgent;
        std::function<RedisClock::time_point(RedisClock::time_point now)> tick;
    };
    static void setWaker(Waker waker);
    // Urgent work is queued: every wait of this thread's links ends at once.
    [[nodiscard]] static bool urgent();
    // An outer bound for every wait of this thread's links (none: each wait's own time).
    static void setLimit(std::optional<RedisClock::time_point> limit);
    [[nodiscard]] static std::optional<RedisClock::time_point> limit();
    // Every wait of the thread's links ends by `until` while this lives, whatever the server does;
    // then the bound around it holds again. An inner bound never extends an outer one (a link
    // connected while leaving must not outlast the leave's second).
    class Limit {
    public:
        explicit Limit(RedisClock::time_point until) : outer_(limit()) {
            setLimit(outer_ ? std::min(*outer_, until) : until);
        }
        ~Limit() { setLimit(outer_); }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;

    private:
        std::optional<RedisClock::time_point> outer_;
    };

    RedisLink() = default;
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects, authenticates before anything else, then names the client, all before `deadline`.
    // `refused` is a server that answered but would not take the credentials.
    [[nodiscard]] Login connect(const RedisEndpoint& at, const std::string& name,
                                RedisClock::time_point deadline);
    void close();
    [[nodiscard]] bool ok() const { return ctx_ != nullptr && !broken_; }
    [[nodiscard]] int fd() const;
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const RedisEndpoint& endpoint() const { return at_; }
    [[nodiscard]] bool oversized() const { return gauge_.over(); }
    void fail(const std::string& what);

    // One command and its whole reply; nullopt when the link broke.
    [[nodiscard]] std::optional<RedisReply> command(const std::vector<std::string>& args, int ms = kReplyMs);

    // Pipelining: commands queued with a tag that comes back with each reply, in order.
    bool append(const std::vector<std::string>& args, int tag);
    bool push(int ms = kReplyMs);
    // Waits until `n` replies of what append queued arrived (keep-alives aside); false when it broke.
    bool collect(std::vector<std::pair<int, RedisReply>>& out, std::size_t n, int ms = kReplyMs);
    // A keep-alive whose reply the link checks itself and never hands out. Sent on a link quiet
    // since `quietSince`: its silence counts from then, not from now.
    bool ping(RedisClock::time_point quietSince);
    // Reads what arrived; the complete replies go to `out` with their tags. False when it broke.
    bool receive(std::vector<std::pair<int, RedisReply>>& out);
    // A subscriber's link: replies nobody asked for are the channel's messages (tag kPush).
    void allowPushes(bool allow) { pushes_ = allow; }

    [[nodiscard]] std::size_t awaiting() const { return tags_.size(); }
    // How long the oldest reply asked for has been due (partial bytes do not count); zero when none is.
    [[nodiscard]] std::chrono::milliseconds silence(RedisClock::time_point now) const;
    // When the server last sent a complete reply (or the link was made).
    [[nodiscard]] RedisClock::time_point lastHeard() const { return heard_; }

private:
    bool flush(RedisClock::time_point deadline, int ms);
    // Waits for `events` on the socket; false (link broken) at the deadline or when interrupted.
    bool wait(short events, RedisClock::time_point deadline, int ms);
    bool readSome();
    // Moves the complete replies from the reader to `out`; false when one was unreadable.
    bool extract(std::vector<std::pair<int, RedisReply>>& out);
    [[nodiscard]] RedisClock::time_point deadlineIn(int ms) const;

    redisContext* ctx_ = nullptr;
    bool broken_ = false;
    bool unsent_ = false;
    bool pushes_ = false;
    std::string error_;
    RedisEndpoint at_;
    std::deque<int> tags_;
    RedisClock::time_point heard_{};
    RedisClock::time_point dueSince_{};
    ReplyGauge gauge_{kReplyCap};
};
