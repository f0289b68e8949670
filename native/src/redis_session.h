#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "board_port.h"
#include "command_link.h"
#include "live_reader.h"
#include "log_reader.h"
#include "log_writer.h"
#include "node_search.h"
#include "notice_listener.h"
#include "quor_api.h"
#include "record_sender.h"
#include "replica_acker.h"
#include "session_copy.h"
#include "session_course.h"
#include "session_join.h"
#include "session_life.h"
#include "session_member.h"
#include "session_route.h"
#include "session_seeder.h"

// The library's one session per process. The C entry points only enqueue work; a worker thread
// owns every Redis connection and all session state, and reaches the board only through the
// posting table it was given. The session keeps its course (finding the node and linking to it,
// losing it, following a moved slot, the end) and composes the rooms that keep their own state:
// the route, the command link, the record sender with the log writer, the replica acker, the live
// reader, the notice listener, the join with its seeder, and the session's life (statuses, retries).
class RedisSession final : private SessionCourse {
public:
    using Clock = std::chrono::steady_clock;

    static RedisSession& instance();
    ~RedisSession();

    // Any thread; returns at once. Urgent work (the session's end) cuts short what waits on a server.
    void enqueue(std::function<void()> work, bool urgent = false);
    // The board's thread, as it calls leave, close or end: from its return the board is told
    // nothing but status 99, however far behind the worker is.
    void boardLeaves() { board_.leave(); }
    // The board's thread, as it calls start: the ways out it had begun until then.
    [[nodiscard]] uint64_t waysOut() const { return board_.waysOut(); }

    // Worker thread only, through enqueue.
    void setApi(const QuorApi* api);
    void setPort(int32_t port);
    void setInfo(std::string nick, std::string number, int32_t role, std::string sessionId, std::string owner,
                 std::string host);
    void setMoreInfo(int32_t a, int32_t b);
    // A session the board started after `waysOutBefore` ways out of its own.
    void start(uint64_t waysOutBefore);
    void send(const std::string& kind, const std::string& json);
    void sendLaser(const std::string& json);
    // Each with the time the board called it: leaving or closing, then ending, take a second in all.
    void leave(Clock::time_point calledAt);
    void close(Clock::time_point calledAt);
    void end(Clock::time_point calledAt);
    void networkChanged();
    void ensureConnected();

private:
    enum class State { idle, connected, disconnected, ended };

    RedisSession();
    void run();
    void runQueued();
    [[nodiscard]] bool urgentPending() const;

    // The course the rooms report to.
    void lose(const std::string& why, Trouble trouble) override;
    void follow(const std::string& why) override;
    void judge(const std::string& error) override;
    [[nodiscard]] bool connected() const override { return state_ == State::connected; }
    bool pause(int ms) override;

    // Finding the session's node, linking to it and joining.
    void attempt();
    std::optional<Failure> linkAll();
    void dropLinks();
    // Every link of the session's node, the command link first.
    [[nodiscard]] std::array<RedisLink*, 7> links();
    void keepAlive(Clock::time_point now);
    // Before leaving: what is on its way is confirmed (or known not to be) before the links go.
    bool drain(Clock::time_point until);
    // The deadline of the way out this call belongs to (or begins).
    Clock::time_point wayOut(Clock::time_point calledAt);
    // The records not delivered, named once at the end.
    void namePending();
    void ownerClosed();

    // Shared with posting threads.
    std::mutex mutex_;
    std::deque<std::pair<std::function<void()>, bool>> work_;
    std::atomic<int> urgent_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> runningUrgent_{false};
    int wake_[2] = {-1, -1};
    std::thread worker_;
    BoardPort board_;  // the board's thread begins its way out, the destroying thread withdraws it

    // Worker only.
    State state_ = State::idle;
    bool lostRound_ = false;  // this round's loss was told: later failures of it are its echoes
    bool leaving_ = false;    // on the way out: nothing is tried again or told but status 99
    std::optional<Clock::time_point> wayOutUntil_;
    int losses_ = 0;

    SessionMember member_;
    SessionRoute route_;
    LogWriter writer_;
    LogReader logReader_;
    SessionCopy copy_;
    SessionLife life_;
    CommandLink commands_;
    ReplicaAcker acker_;
    RecordSender sender_;
    LiveReader liveReader_;
    NoticeListener notices_;
    SessionSeeder seeder_;
    SessionJoin join_;
    NodeSearch search_;
};
