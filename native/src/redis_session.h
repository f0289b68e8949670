#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quor_api.h"
#include "redis_link.h"

// The library's one session per process. The C entry points only enqueue work; a worker thread
// owns every Redis connection and all session state, and reaches the board only through the
// posting table it was given.
//
// Keys (the session id is a hash tag, so a cluster keeps a session on one shard):
//   wb:{S}:log      stream of actions, statuses, canvas sizes and screen changes (from, kind, json)
//   wb:{S}:status   the latest status record
//   wb:{S}:members  connected clients: role, version, number
//   wb:{S}:notice   pub/sub for what is not stored: laser samples, status requests, the owner's close
class RedisSession {
public:
    static RedisSession& instance();
    ~RedisSession();

    // Any thread; returns at once.
    void enqueue(std::function<void()> work);

    // Worker thread only, through enqueue.
    void setApi(const QuorApi* api);
    void setPort(int32_t port);
    void setInfo(std::string nick, std::string number, int32_t role, std::string sessionId, std::string owner,
                 std::string host);
    void setMoreInfo(int32_t a, int32_t b);
    void start();
    void send(const std::string& kind, const std::string& json);
    void sendLaser(const std::string& json);
    void leave();
    void close();
    void end();
    void networkChanged();
    void ensureConnected();

private:
    enum class State { idle, connected, disconnected, ended };
    struct Outgoing {
        std::string kind;
        std::string json;
    };
    struct Entry {
        std::string id, from, kind, json;
    };

    RedisSession();
    void run();
    void runQueued();

    bool connectAll();
    void dropLinks();
    void connectionLost(const std::string& why);
    void attempt();
    void scheduleRetry();

    bool publishVersions();
    bool deliverHistory(bool full);
    bool readRange(const std::string& start, std::vector<Entry>& out);
    std::optional<std::string> getStatus();
    bool armReader();
    void onReaderReadable();
    void onNoticeReadable();
    bool write(const Outgoing& out);
    bool publish(const std::string& kind, const std::string& json);

    void postStatus(int64_t code);
    void postEvent(const std::string& kind, const std::string& json);
    void log(const std::string& line);

    std::string key(const char* suffix) const;

    // Shared with posting threads.
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool stop_ = false;
    int wake_[2] = {-1, -1};
    std::thread worker_;

    // Worker only.
    std::atomic<const QuorApi*> api_{nullptr};
    int32_t port_ = 0;
    std::string nick_, number_, sessionId_, owner_, host_;
    int32_t role_ = 1;
    int redisPort_ = 6379;
    int version_ = 1;
    std::string clientId_;
    State state_ = State::idle;
    bool joined_ = false;
    bool askedForStatus_ = false;
    bool lostPosted_ = false;
    std::string selectedPage_;
    std::string lastId_ = "0-0";
    int failedAttempts_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_;
    std::chrono::steady_clock::time_point lastPing_;
    std::deque<Outgoing> pending_;
    RedisLink cmd_, reader_, notice_;
};
