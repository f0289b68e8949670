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
// Keys (the session id is a hash tag, so a cluster keeps a session on one slot):
//   wb:{S}:log      stream of actions, statuses, canvas sizes and screen changes
//                   (from, seq, kind, json); never trimmed
//   wb:{S}:status   the latest status record
//   wb:{S}:members  connected clients: role, version, number
//   wb:{S}:owner    the client id of the owner's current connection (only its close counts)
//   wb:{S}:epoch    written once when the session starts; a server without it lost the session
//   wb:{S}:seeded   "<epoch> <last id>" once a board re-seeded a server that lost the session
//   wb:{S}:seedlock who re-seeds (SET NX), while it does
//   wb:{S}:ack:<client> the last record a client asked a replica to confirm (see acker_)
//   wb:{S}:notice   pub/sub (sharded on a cluster) for what is not stored: laser samples, status
//                   requests, the owner's close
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

    // "[redis://][user[:password]@]host[:port]"; nullopt when no host is given.
    static std::optional<RedisEndpoint> parseHost(std::string text);

private:
    enum class State { idle, connected, disconnected, ended };
    struct Outgoing {
        std::string kind;
        std::string json;
        uint64_t seq = 0;
    };
    struct Entry {
        std::string id, from, seq, kind, json;
    };

    RedisSession();
    void run();
    void runQueued();

    bool connectAll();
    bool linkTo(const RedisEndpoint& node);
    void learnCluster();
    void dropLinks();
    void connectionLost(const std::string& why);
    void attempt();
    void attemptFailed();
    void scheduleRetry();

    // Runs a command on the session's node, following cluster redirects; nullptr on failure (the
    // link is then broken, except for `soft` calls, whose error replies only return nullptr).
    redisReply* call(const std::vector<std::string>& args, bool soft = false);
    bool callOk(const std::vector<std::string>& args);
    void judgeError(const std::string& error);
    void noteMoved(const std::string& error);

    bool checkEpoch(std::string& deliverAfter, std::string& scanFrom);
    bool reseed(std::string& deliverAfter);
    bool waitForSeed(std::string& seededId, int timeoutMs);
    bool publishVersions();
    bool deliverHistory(bool full, const std::string& scanFrom, const std::string& deliverAfter);
    bool readRange(const std::string& start, const std::function<void(Entry&)>& each);
    std::optional<std::string> getStatus();
    bool armReader();
    void onReaderReadable();
    void onNoticeReadable();
    void absorb(const Entry& e);
    bool flush();
    // Takes every reply that arrived on the writer's or the acker's link; false when one was an
    // error or the link broke (writerError_ says which).
    bool takeReplies(RedisLink& link, bool (RedisSession::*take)(const redisReply*));
    bool takeWriterReply(const redisReply* reply);
    bool takeAckerReply(const redisReply* reply);
    bool askReplica(uint64_t seq);
    bool drainWriter(int timeoutMs);
    void acknowledge(uint64_t seq);
    bool appendEntry(const std::string& from, const std::string& seq, const std::string& kind,
                     const std::string& json);
    bool publish(const std::string& kind, const std::string& json);
    int replicaCount();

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
    std::string nick_, number_, sessionId_, owner_;
    int32_t role_ = 1;
    int version_ = 1;
    std::string clientId_;
    State state_ = State::idle;
    bool joined_ = false;
    bool askedForStatus_ = false;
    bool lostPosted_ = false;
    bool refusedPosted_ = false;
    std::string selectedPage_;
    std::string lastId_ = "0-0";
    int failedAttempts_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_;
    std::chrono::steady_clock::time_point lastPing_;

    // Where the session lives.
    std::optional<RedisEndpoint> seed_;
    std::optional<RedisEndpoint> node_;
    std::vector<RedisEndpoint> known_;
    bool cluster_ = false;
    int replicas_ = 0;
    std::string refusal_;  // why the server refused us, for the log and status 4

    // Sending: every record stays in pending_ until the server (and a replica, where the node has
    // any) has it; written_ of them went out on the writer link and await that. The writer never
    // waits for its replies, so a slow replica delays no stroke; each batch in flight knows how
    // many replies it has coming and the last record it acknowledges. A server blocks a client in
    // WAIT, so the replica is asked on a link of its own (acker_): a small write of its own there
    // (wb:{S}:ack:<client>) comes after our records in the replication stream, and WAIT confirms it.
    struct InFlight {
        std::size_t replies = 0;
        uint64_t lastSeq = 0;
    };
    std::deque<Outgoing> pending_;
    std::size_t written_ = 0;
    std::deque<InFlight> inFlight_, acking_;
    std::string writerError_;
    uint64_t nextSeq_ = 1;
    std::optional<std::string> unackedFrom_;  // the log's last id before the first unacknowledged write

    // What the session's log held as this library read it, for re-seeding a server that lost it:
    // the latest status and canvas size, and the actions in log order (a screen change drops the
    // selected page's earlier actions, as the boards do).
    std::string epoch_;
    std::string ownerClient_;
    std::optional<Entry> copyStatus_, copySize_;
    std::vector<Entry> copy_;

    RedisLink cmd_, reader_, notice_, writer_, acker_;
};
