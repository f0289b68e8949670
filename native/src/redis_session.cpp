#include "redis_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace {

using std::chrono::milliseconds;

constexpr std::size_t kMaxOffline = 100000;  // records kept while the server does not take them
constexpr std::size_t kBatch = 500;          // records per transaction
constexpr int kEndMs = 1000;                 // leave or close, then end, whatever the server does
// Of that second, the way out waits this long; dropping the links and telling the board follow.
constexpr int kWayOutWaitMs = 900;
// The oldest server taken: exclusive XRANGE ranges and ACL users are 6.2's.
constexpr int kLeastMajor = 6, kLeastMinor = 2;
// A link quiet this long is pinged; one that owes a reply and has not been heard from for
// kSilence is dead, the ping counted from when the link went quiet: any link, at any time, was
// heard within the last 5 s or is given up.
constexpr auto kIdlePing = std::chrono::seconds(2);
constexpr auto kSilence = std::chrono::seconds(5);
constexpr auto kPongGrace = std::chrono::seconds(2);  // the least a ping is given for its answer

}  // namespace

RedisSession& RedisSession::instance() {
    static RedisSession session;
    return session;
}

RedisSession::RedisSession()
    : writer_(kBatch),
      life_([this](int64_t code) { board_.status(code); },
            [this](const std::string& line) { board_.log(line); }),
      commands_(*this, route_, member_),
      acker_(*this, route_, writer_, commands_, life_, member_),
      sender_(*this, route_, writer_, logReader_, life_, acker_, member_),
      liveReader_(*this, route_, logReader_, copy_, life_, board_, member_),
      notices_(*this, route_, commands_, board_, member_),
      seeder_(*this, commands_, member_, copy_, writer_, logReader_, acker_, board_),
      join_(*this, commands_, seeder_, notices_, member_, life_, writer_, logReader_, copy_, board_),
      search_(commands_.link(), route_, member_) {
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    RedisLink::setWaker({wake_[0], [this] { return urgentPending(); },
                         [this](Clock::time_point now) {
                             // An attempt that waits on a silent server still tells status 4 on time.
                             if (state_ != State::disconnected || leaving_) return Clock::time_point::max();
                             life_.tick(now);
                             return life_.failedDue(now);
                         }});
    worker_ = std::thread([this] { run(); });
}

RedisSession::~RedisSession() {
    // The board may already be gone at process exit: post nothing more.
    board_.withdraw();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (worker_.joinable()) worker_.join();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void RedisSession::enqueue(std::function<void()> work, bool urgent) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    work_.emplace_back(std::move(work), urgent);
    if (urgent) ++urgent_;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

bool RedisSession::urgentPending() const { return stop_ || (urgent_ > 0 && !runningUrgent_); }

std::array<RedisLink*, 7> RedisSession::links() {
    return {&commands_.link(), &liveReader_.link(), &liveReader_.askLink(), &notices_.link(),
            &sender_.link(),   &sender_.askLink(),  &acker_.link()};
}

void RedisSession::run() {
    for (;;) {
        runQueued();
        if (stop_) break;
        auto now = Clock::now();
        if (connected()) {
            sender_.pump(now);
            if (connected()) liveReader_.pump(now);
            if (connected()) acker_.pump(now);
        }
        Clock::time_point wakeAt = now + milliseconds(1000);
        if (state_ == State::disconnected && !leaving_)
            wakeAt = std::min({wakeAt, life_.next(), life_.failedDue(now)});
        if (connected()) {
            wakeAt = std::min(wakeAt, now + milliseconds(250));  // keep-alive checks
            wakeAt = acker_.nextDue(liveReader_.nextDue(sender_.nextDue(wakeAt)));
        }
        const int timeout =
            int(std::clamp<int64_t>(std::chrono::duration_cast<milliseconds>(wakeAt - now).count(), 0, 1000));
        const auto watched = links();
        pollfd fds[8];
        fds[0] = {wake_[0], POLLIN, 0};
        for (std::size_t i = 0; i < watched.size(); ++i)
            fds[i + 1] = {connected() && watched[i]->ok() ? watched[i]->fd() : -1, POLLIN, 0};
        ::poll(fds, 8, timeout);
        if (fds[0].revents) {
            char buf[256];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        auto readable = [&](int i) { return connected() && fds[i + 1].revents != 0; };
        if (readable(0)) commands_.onReplies();
        if (readable(1)) liveReader_.onReplies(liveReader_.link());
        if (readable(2)) liveReader_.onReplies(liveReader_.askLink());
        if (readable(3) && notices_.onReplies()) ownerClosed();
        if (readable(4)) sender_.onReplies(sender_.link());
        if (readable(5)) sender_.onReplies(sender_.askLink());
        if (readable(6)) acker_.onReplies();
        now = Clock::now();
        // On the way out nothing is tried again or told.
        if (state_ == State::disconnected && !leaving_) life_.tick(now);
        if (state_ == State::disconnected && !leaving_ && life_.due(now) && !urgentPending()) attempt();
        if (connected()) keepAlive(Clock::now());
        if (connected()) life_.healthy(Clock::now());
    }
    dropLinks();
}

void RedisSession::runQueued() {
    std::deque<std::pair<std::function<void()>, bool>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(work_);
    }
    for (auto& [fn, urgent] : work) {
        if (urgent) {
            --urgent_;
            runningUrgent_ = true;
        }
        try {
            fn();
        } catch (const std::exception& e) {
            board_.log(std::string("[mars] error: ") + e.what());
        } catch (...) {
            board_.log("[mars] unknown error");
        }
        runningUrgent_ = false;
    }
}

bool RedisSession::pause(int ms) {
    const auto until = Clock::now() + milliseconds(ms);
    while (Clock::now() < until) {
        if (urgentPending()) return false;
        pollfd fd{wake_[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (::poll(&fd, 1, int(std::max<int64_t>(1, left))) > 0) {
            char buf[256];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
    }
    return !urgentPending();
}

void RedisSession::setApi(const QuorApi* api) { board_.setApi(api); }

void RedisSession::setPort(int32_t port) { board_.setPort(port); }

void RedisSession::setInfo(std::string, std::string number, int32_t role, std::string sessionId, std::string,
                           std::string host) {
    // The board's nick and the owner's number mean nothing to the servers.
    member_.set(std::move(number), role, std::move(sessionId));
    route_.reset(RedisEndpoint::parse(std::move(host)));
}

void RedisSession::setMoreInfo(int32_t, int32_t) {}

void RedisSession::start(uint64_t waysOutBefore) {
    if (state_ == State::connected || state_ == State::disconnected) return;
    board_.resume(waysOutBefore);
    if (!route_.seed()) {
        // No server given: the board works on its own.
        board_.log("[mars] no server host, the session stays local");
        return;
    }
    state_ = State::disconnected;
    leaving_ = false;
    wayOutUntil_.reset();
    life_.start(Clock::now());
}

// ---- The session's course ----

void RedisSession::attempt() {
    lostRound_ = false;
    const int losses = losses_;
    const bool silent = life_.silent();
    if (const auto failure = linkAll()) {
        lose(failure->why, failure->trouble);
        return;
    }
    life_.linked(silent);
    if (!join_.join(silent)) {
        if (losses_ == losses) lose("joining the session failed", Trouble::network);
        return;
    }
    state_ = State::connected;
    const auto now = Clock::now();
    // What the log already held of ours waits for a replica like any record stored.
    if (writer_.stored() > 0) acker_.stored(writer_.lastStored(), false);
    if (!connected()) return;
    sender_.resume(now);
    liveReader_.resume(now);
    liveReader_.pump(now);
    if (!connected()) return;
    life_.joined(writer_.queued() > 0, now);
    // Records made while away go out after the increment, so peers see them in that order.
    sender_.pump(now);
}

std::optional<SessionCourse::Failure> RedisSession::linkAll() {
    const auto deadline = Clock::now() + milliseconds(kLinkMs);
    RedisLink::Limit limit(deadline);
    if (auto failure = search_.find(deadline)) return failure;
    // The session's commands and its script are those of Redis 6.2; sharded notices need 7.
    const auto version = commands_.serverVersion();
    if (!version) return Failure{commands_.link().error(), Trouble::network};
    if (!CommandLink::atLeast(*version, kLeastMajor, kLeastMinor))
        return Failure{"the server " + commands_.link().endpoint().address() + " runs Redis " +
                           (version->empty() ? "older than 6.0" : *version) + "; the board needs Redis " +
                           std::to_string(kLeastMajor) + "." + std::to_string(kLeastMinor) + " or later",
                       Trouble::refused};
    route_.setShardedNotices(CommandLink::atLeast(*version, 7, 0));
    const auto replicas = commands_.replicaCount();
    // The command link told the course why (lost, judged or followed): what is returned is its echo.
    if (!replicas) return Failure{commands_.link().error(), Trouble::network};
    acker_.setReplicas(*replicas);
    const RedisEndpoint node = *route_.node();
    const std::pair<RedisLink*, const char*> roles[] = {{&liveReader_.link(), "read"},
                                                        {&notices_.link(), "notice"},
                                                        {&sender_.link(), "write"},
                                                        {&acker_.link(), "ack"}};
    for (const auto& [link, role] : roles) {
        const auto login = link->connect(node, member_.linkName(role), deadline);
        if (login != RedisLink::Login::ok)
            return Failure{link->error(),
                           login == RedisLink::Login::refused ? Trouble::refused : Trouble::network};
    }
    return notices_.subscribe();
}

void RedisSession::dropLinks() {
    commands_.link().close();
    liveReader_.drop();
    notices_.drop();
    sender_.drop();
    acker_.drop();
}

void RedisSession::lose(const std::string& why, Trouble trouble) {
    if (state_ != State::connected && state_ != State::disconnected) return;
    if (lostRound_) return;  // the first reason of this round is the one told
    lostRound_ = true;
    ++losses_;
    dropLinks();
    state_ = State::disconnected;
    if (urgentPending() || leaving_) return;  // the session is ending: nothing to tell
    life_.failed(why, trouble, Clock::now());
}

void RedisSession::follow(const std::string& why) {
    if (lostRound_) return;
    lostRound_ = true;
    ++losses_;
    board_.log("[mars] " + why + ": following it");
    dropLinks();
    state_ = State::disconnected;
    life_.moved(Clock::now());
}

void RedisSession::judge(const std::string& error) {
    // A master demoted by a failover (planned or not) is a change of the session's node: followed
    // quietly, as a moved slot is. Should it keep happening, the moves' own limit makes it an outage.
    if (classifyError(error) == RedisFailure::nodeChanged) {
        follow("the session's node is no longer its master (" + error.substr(0, 120) + ")");
        return;
    }
    const Failure failure = judged(error, route_.user());
    lose(failure.why, failure.trouble);
}

void RedisSession::ownerClosed() {
    // The owner closed the whiteboard: this participant's session is over.
    board_.log("[mars] the owner closed the whiteboard");
    {
        RedisLink::Limit limit(Clock::now() + milliseconds(kEndMs));
        (void)commands_.link().command({"HDEL", member_.key("members"), member_.client()});
    }
    leaving_ = true;
    life_.leaving();
    board_.ended();
    namePending();
    dropLinks();
    state_ = State::ended;
    writer_.clear();
    life_.ended();
    board_.status(99);
}

void RedisSession::keepAlive(Clock::time_point now) {
    // Every link is known alive within 5 s: each owes a reply at least that often (the live
    // reader's block ends every two seconds; the others are pinged when quiet).
    for (RedisLink* link : links()) {
        if (!link->ok()) continue;
        if (link->silence(now) >= kSilence) {
            lose("the server " + link->endpoint().address() + " did not answer for 5 s", Trouble::network);
            return;
        }
        const bool reader = link == &liveReader_.link() || link == &liveReader_.askLink();
        // A link left unused for long (while the session joined) still gets its ping answered.
        if (!reader && link->awaiting() == 0 && now - link->lastHeard() >= kIdlePing &&
            !link->ping(std::max(link->lastHeard(), now - (kSilence - kPongGrace)))) {
            loseLink(*link);
            return;
        }
    }
}

bool RedisSession::drain(Clock::time_point until) {
    RedisLink::Limit limit(until);
    for (;;) {
        if (!connected()) return false;
        const bool busy = writer_.queued() > writer_.stored() || writer_.inFlight() || acker_.busy();
        if (!busy) return true;
        const auto now = Clock::now();
        if (now >= until) return false;
        sender_.pump(now);
        acker_.pump(now);
        RedisLink* watched[] = {&sender_.link(), &sender_.askLink(), &acker_.link()};
        pollfd fds[3];
        for (int i = 0; i < 3; ++i) fds[i] = {watched[i]->ok() ? watched[i]->fd() : -1, POLLIN, 0};
        const auto left = std::chrono::duration_cast<milliseconds>(until - now).count();
        ::poll(fds, 3, int(std::clamp<int64_t>(left, 1, 50)));
        if (connected() && fds[0].revents) sender_.onReplies(sender_.link());
        if (connected() && fds[1].revents) sender_.onReplies(sender_.askLink());
        if (connected() && fds[2].revents) acker_.onReplies();
        if (connected()) keepAlive(Clock::now());
    }
}

// ---- The board's calls ----

void RedisSession::send(const std::string& kind, const std::string& json) {
    if (state_ == State::ended) {
        board_.log("[mars] session ended, " + kind + " dropped");
        return;
    }
    if (!connected() && writer_.queued() >= kMaxOffline) {
        board_.log("[mars] offline queue full, " + kind + " dropped");
        return;
    }
    // No board would take it, a later joiner included.
    if (json.size() > QUOR_MAX_RECORD_BYTES) {
        board_.log("[mars] " + kind + " of " + std::to_string(json.size()) + " bytes dropped: boards take none above " +
                   std::to_string(QUOR_MAX_RECORD_BYTES) + " bytes");
        return;
    }
    writer_.queue(kind, json);
    // A long burst goes out while it is being queued, not all at the end.
    if (connected() && writer_.queued() - writer_.stored() >= kBatch) sender_.pump(Clock::now());
}

void RedisSession::sendLaser(const std::string& json) {
    // Laser samples are only worth something now.
    if (connected()) (void)notices_.publish("laserPen", json);
}

RedisSession::Clock::time_point RedisSession::wayOut(Clock::time_point calledAt) {
    // Leaving or closing, then ending, is one way out: a second in all from the first of its
    // calls, however the time is shared between them. The board is told nothing more but status 99
    // from its call on (see BoardPort); nothing is tried again.
    if (!wayOutUntil_ || calledAt > *wayOutUntil_) wayOutUntil_ = calledAt + milliseconds(kWayOutWaitMs);
    leaving_ = true;
    life_.leaving();
    return *wayOutUntil_;
}

void RedisSession::leave(Clock::time_point calledAt) {
    const auto until = wayOut(calledAt);
    if (!connected()) return;
    if (!drain(until)) return;
    RedisLink::Limit limit(until);
    (void)commands_.integer({"HDEL", member_.key("members"), member_.client()});
}

void RedisSession::close(Clock::time_point calledAt) {
    const auto until = wayOut(calledAt);
    if (!connected()) return;
    if (!drain(until)) return;
    RedisLink::Limit limit(until);
    if (!notices_.publish("close", "") ||
        !commands_.integer({"HDEL", member_.key("members"), member_.client()}))
        return;
    for (const char* k : {"log", "status", "members", "owner", "epoch", "seeded", "seqs"})
        if (!commands_.integer({"EXPIRE", member_.key(k), std::to_string(SessionMember::kKeySeconds)})) return;
}

void RedisSession::namePending() {
    // A record sent whose answer never came (a link cut, a reply of the wrong kind) may be in the
    // log or not: it is named as such, never counted as stored.
    const std::size_t unknown = writer_.fateUnknown();
    const std::size_t stored = writer_.stored() - writer_.uncertain();
    const std::size_t unsent = writer_.queued() - writer_.stored() - (writer_.fateUnknown() - writer_.uncertain());
    if (unsent) board_.log("[mars] " + std::to_string(unsent) + " record(s) not sent before the end");
    if (unknown) board_.log("[mars] " + std::to_string(unknown) + " record(s) whose fate is unknown at the end");
    if (stored)
        board_.log("[mars] " + std::to_string(stored) +
                   " record(s) stored but not confirmed by a replica before the end");
}

void RedisSession::end(Clock::time_point calledAt) {
    if (state_ == State::idle || state_ == State::ended) {
        state_ = State::ended;
        return;
    }
    const auto until = wayOut(calledAt);
    if (connected() && writer_.queued() > 0) drain(until);
    namePending();
    dropLinks();
    state_ = State::ended;
    join_.clear();
    logReader_.setLastId("0-0");
    logReader_.forget();
    writer_.clear();
    seeder_.clear();
    copy_.clear();
    life_.ended();
    board_.status(99);
}

void RedisSession::networkChanged() {
    if (connected()) {
        lose("network changed", Trouble::network);
    } else if (state_ == State::disconnected) {
        life_.retryNow(Clock::now());
    }
}

void RedisSession::ensureConnected() {
    if (state_ == State::disconnected) life_.retryNow(Clock::now());
}
