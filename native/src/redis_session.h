#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log_reader.h"
#include "log_writer.h"
#include "notice_channel.h"
#include "quor_api.h"
#include "redis_link.h"
#include "session_copy.h"
#include "session_life.h"
#include "session_route.h"

// The library's one session per process. The C entry points only enqueue work; a worker thread
// owns every Redis connection and all session state, and reaches the board only through the
// posting table it was given. It composes the rooms that keep their own state: the route (which
// node holds the session), the log writer (a record's life until acknowledged), the log reader,
// the copy kept for re-seeding, the notice channel and the session's life (statuses, retries).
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

    // Any thread; returns at once. Urgent work (the session's end) cuts short what waits on a server.
    void enqueue(std::function<void()> work, bool urgent = false);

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
    using Clock = std::chrono::steady_clock;
    using Trouble = SessionLife::Trouble;
    enum class State { idle, connected, disconnected, ended };
    enum Tag { kTx = 1, kAsking, kAckSet, kAckWait, kRead };
    struct Failure {
        std::string why;
        Trouble trouble = Trouble::network;
    };

    RedisSession();
    void run();
    void runQueued();
    [[nodiscard]] bool urgentPending() const;
    // Waits without a server; false when urgent work cut it short.
    bool pause(int ms);

    // Finding the session's node and linking to it.
    void attempt();
    bool connectAll(Failure& failure);
    bool linkAll(Failure& failure, std::chrono::steady_clock::time_point deadline);
    void learnCluster();
    void dropLinks();
    // The session lost its node: every link goes, the records stay queued.
    void lose(const std::string& why, Trouble trouble);
    void loseLink(const RedisLink& link) { lose(link.error(), Trouble::network); }
    // The slot moved: every link follows it, telling the user nothing.
    void follow(const std::string& why);
    // An error reply: what it means for the session (false: the session was lost or moved).
    bool judge(const std::string& error);

    // The command link: one command, following redirects; nullopt when the session was lost.
    std::optional<RedisReply> call(const std::vector<std::string>& args);
    // Replies the command's caller expects; anything else loses the session.
    bool callOk(const std::vector<std::string>& args);
    std::optional<int64_t> callInt(const std::vector<std::string>& args);
    // A bulk string or nil (empty optional inside) ; nullopt when the session was lost.
    std::optional<std::optional<std::string>> callText(const std::vector<std::string>& args);
    bool fault(const std::string& command, const RedisReply& reply);

    // Joining: the epoch, the members, the history or increment, the live reader.
    bool join(bool silent);
    bool checkEpoch(std::string& deliverAfter, std::string& scanFrom);
    bool reseed(std::string& seededId);
    bool waitForSeed(std::string& seededId, int timeoutMs);
    bool publishVersions();
    bool deliverHistory(bool full, bool silent, const std::string& scanFrom, const std::string& deliverAfter);
    bool readRange(const std::string& start, const std::function<void(LogEntry&)>& each);
    std::optional<std::optional<std::string>> getStatus();
    std::optional<int> replicaCount();

    // The live links.
    void pumpWriter(Clock::time_point now);
    void sendBatch(RedisLink& link, bool asking);
    void onWriterReplies(RedisLink& link);
    void takeWriterReply(const RedisReply& reply, bool viaAsk);
    void askReplica(uint64_t seq);
    void onAckerReplies();
    void armReader(Clock::time_point now);
    void onReaderReplies(RedisLink& link);
    void onNoticeReplies();
    void onCommandReplies();
    void keepAlive(Clock::time_point now);
    bool drain(Clock::time_point until);
    bool publish(const std::string& kind, const std::string& json);

    void postStatus(int64_t code);
    void postEvent(const std::string& kind, const std::string& json);
    void log(const std::string& line);
    [[nodiscard]] std::string key(const char* suffix) const;
    [[nodiscard]] std::string linkName(const char* role) const;
    [[nodiscard]] LogWriter::Keys writerKeys() const;

    // Shared with posting threads.
    std::mutex mutex_;
    std::deque<std::pair<std::function<void()>, bool>> work_;
    std::atomic<int> urgent_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> runningUrgent_{false};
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
    std::string epoch_;
    std::string ownerClient_;
    int replicas_ = 0;
    bool lostRound_ = false;  // this round's loss was told: later failures of it are its echoes
    int losses_ = 0;

    SessionRoute route_;
    LogWriter writer_;
    LogReader reader_;
    SessionCopy copy_;
    SessionLife life_;

    // Links to the session's node: commands, the live reader, notices, records, and the replica's
    // confirmations. A server blocks a client in WAIT, so the replica is asked on a link of its own
    // (acker_): a small write of its own there (wb:{S}:ack:<client>) comes after our records in the
    // replication stream, and WAIT confirms it; the writer never waits for it, so a slow replica
    // delays no stroke. While the slot migrates, the reader and the writer follow ASK on links of
    // their own to the importing node.
    RedisLink cmd_, readLink_, notice_, writeLink_, acker_, askWriter_, askReader_;
    std::optional<RedisEndpoint> readerAsk_;
    bool readerArmed_ = false;
    bool readerProven_ = false;  // the live reader had a good answer since the links came up
    Clock::time_point readerArmedAt_{}, readerDue_{}, writerDue_{}, ackDue_{};
    bool batchViaAsk_ = false;
    // Confirmations asked for, in order: the last record each covers, and whether its write was refused.
    struct Ask {
        uint64_t seq = 0;
        bool spoiled = false;
        std::chrono::steady_clock::time_point at{};
    };
    std::deque<Ask> acking_;
    std::optional<uint64_t> ackAgain_;
};
