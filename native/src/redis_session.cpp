#include "redis_session.h"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMaxOffline = 100000;  // records kept while the server does not take them
constexpr std::size_t kBatch = 500;          // records per transaction
constexpr int kAttemptMs = 3000;             // finding the session's node and linking to it
constexpr int kEndMs = 1000;                 // leave, close and end, whatever the server does
constexpr int kStatusWaitMs = 2000;
constexpr int kWaitReplicaMs = 1000;
constexpr int kOwnerGraceMs = 3000;  // a participant leaves re-seeding to the owner this long
constexpr int kSeedWaitMs = 30000;
constexpr int kExpireSeconds = 86400;
constexpr int kMaxRedirects = 5;  // hops while looking for the session's node
constexpr auto kIdlePing = std::chrono::seconds(2);
constexpr auto kSilence = std::chrono::seconds(5);  // a link that owes a reply this long is dead
constexpr auto kTryAgain = milliseconds(100);

std::string randomId() {
    std::random_device device;
    std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^
                        uint64_t(Clock::now().time_since_epoch().count()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}

// Client names may not hold spaces; keep them readable for CLIENT LIST.
std::string nameSafe(const std::string& s) {
    std::string out;
    for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out.empty() ? "anon" : out.substr(0, 32);
}

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

SessionLife::Trouble troubleOf(const std::string& error) {
    if (classifyError(error) == RedisFailure::refused) return SessionLife::Trouble::refused;
    if (electingError(error)) return SessionLife::Trouble::electing;
    return SessionLife::Trouble::busy;
}

// Every wait of the worker's links ends by then, whatever the server does.
class LinkLimit {
public:
    explicit LinkLimit(Clock::time_point until) { RedisLink::setLimit(until); }
    ~LinkLimit() { RedisLink::setLimit(std::nullopt); }
    LinkLimit(const LinkLimit&) = delete;
    LinkLimit& operator=(const LinkLimit&) = delete;
};

}  // namespace

RedisSession& RedisSession::instance() {
    static RedisSession session;
    return session;
}

RedisSession::RedisSession()
    : clientId_(randomId()),
      writer_(kBatch),
      life_([this](int64_t code) { postStatus(code); }, [this](const std::string& line) { log(line); }) {
    if (const char* v = std::getenv("TAVRIN_MARS_VERSION")) version_ = std::max(1, std::atoi(v));
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    RedisLink::setWaker({wake_[0], [this] { return urgentPending(); }});
    worker_ = std::thread([this] { run(); });
}

RedisSession::~RedisSession() {
    // The board may already be gone at process exit: post nothing more.
    api_.store(nullptr);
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

void RedisSession::run() {
    for (;;) {
        runQueued();
        if (stop_) break;
        auto now = Clock::now();
        if (state_ == State::connected) {
            pumpWriter(now);
            if (state_ == State::connected && !readerArmed_ && now >= readerDue_) armReader(now);
            if (state_ == State::connected && ackAgain_ && now >= ackDue_) {
                const uint64_t seq = *ackAgain_;
                ackAgain_.reset();
                askReplica(seq);
            }
        }
        Clock::time_point wakeAt = now + milliseconds(1000);
        if (state_ == State::disconnected) wakeAt = std::min(wakeAt, life_.next());
        if (state_ == State::connected) {
            wakeAt = std::min(wakeAt, now + milliseconds(250));  // keep-alive checks
            if (writer_.ready()) wakeAt = std::min(wakeAt, writerDue_);
            if (!readerArmed_) wakeAt = std::min(wakeAt, readerDue_);
            if (ackAgain_) wakeAt = std::min(wakeAt, ackDue_);
        }
        const int timeout =
            int(std::clamp<int64_t>(std::chrono::duration_cast<milliseconds>(wakeAt - now).count(), 0, 1000));
        RedisLink* links[] = {&cmd_, &readLink_, &askReader_, &notice_, &writeLink_, &askWriter_, &acker_};
        pollfd fds[8];
        fds[0] = {wake_[0], POLLIN, 0};
        for (int i = 0; i < 7; ++i)
            fds[i + 1] = {state_ == State::connected && links[i]->ok() ? links[i]->fd() : -1, POLLIN, 0};
        ::poll(fds, 8, timeout);
        if (fds[0].revents) {
            char buf[256];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        auto readable = [&](int i) { return state_ == State::connected && fds[i + 1].revents != 0; };
        if (readable(0)) onCommandReplies();
        if (readable(1)) onReaderReplies(readLink_);
        if (readable(2)) onReaderReplies(askReader_);
        if (readable(3)) onNoticeReplies();
        if (readable(4)) onWriterReplies(writeLink_);
        if (readable(5)) onWriterReplies(askWriter_);
        if (readable(6)) onAckerReplies();
        now = Clock::now();
        if (state_ == State::disconnected && life_.due(now) && !urgentPending()) attempt();
        if (state_ == State::connected) keepAlive(Clock::now());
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
            log(std::string("[mars] error: ") + e.what());
        } catch (...) {
            log("[mars] unknown error");
        }
        runningUrgent_ = false;
    }
}

std::string RedisSession::key(const char* suffix) const { return "wb:{" + sessionId_ + "}:" + suffix; }

std::string RedisSession::linkName(const char* role) const {
    return "wb-" + nameSafe(number_) + "-" + clientId_.substr(0, 8) + "-" + role;
}

LogWriter::Keys RedisSession::writerKeys() const { return {key("log"), key("status"), clientId_}; }

void RedisSession::setApi(const QuorApi* api) {
    if (api && (api->size < sizeof(QuorApi) || api->version != QUOR_API_VERSION || !api->post_event ||
                !api->post_status || !api->post_bytes)) {
        api = nullptr;  // a table we do not understand is never called
    }
    api_.store(api);
}

void RedisSession::setPort(int32_t port) { port_ = port; }

std::optional<RedisEndpoint> RedisSession::parseHost(std::string host) {
    // "host", "host:port", "[v6]:port", optionally behind "redis://" and "user:password@".
    RedisEndpoint out;
    if (host.rfind("redis://", 0) == 0) host = host.substr(8);
    const auto at = host.rfind('@');
    if (at != std::string::npos) {
        const std::string credentials = host.substr(0, at);
        host = host.substr(at + 1);
        const auto colon = credentials.find(':');
        if (colon == std::string::npos) {
            out.user = percentDecoded(credentials);
        } else {
            out.user = percentDecoded(credentials.substr(0, colon));
            out.password = percentDecoded(credentials.substr(colon + 1));
        }
    }
    if (const auto slash = host.find('/'); slash != std::string::npos) host = host.substr(0, slash);
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':')
                out.port = std::atoi(host.c_str() + close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        const auto colon = host.find(':');
        out.port = std::atoi(host.c_str() + colon + 1);
        host = host.substr(0, colon);
    }
    if (out.port <= 0 || out.port > 65535) out.port = 6379;
    if (host.empty()) return std::nullopt;
    out.host = host;
    return out;
}

void RedisSession::setInfo(std::string nick, std::string number, int32_t role, std::string sessionId,
                           std::string owner, std::string host) {
    nick_ = std::move(nick);
    number_ = std::move(number);
    role_ = role;
    sessionId_ = std::move(sessionId);
    owner_ = std::move(owner);
    route_.reset(parseHost(std::move(host)));
}

void RedisSession::setMoreInfo(int32_t, int32_t) {}

void RedisSession::start() {
    if (state_ == State::connected || state_ == State::disconnected) return;
    if (!route_.seed()) {
        // No server given: the board works on its own.
        log("[mars] no server host, the session stays local");
        return;
    }
    state_ = State::disconnected;
    life_.start(Clock::now());
}

// ---- Finding the session's node ----

void RedisSession::attempt() {
    lostRound_ = false;
    const int losses = losses_;
    const bool silent = life_.silent();
    Failure failure;
    if (!connectAll(failure)) {
        lose(failure.why, failure.trouble);
        return;
    }
    life_.linked(silent);
    if (!join(silent)) {
        if (losses_ == losses) lose("joining the session failed", Trouble::network);
        return;
    }
    state_ = State::connected;
    const auto now = Clock::now();
    readerDue_ = writerDue_ = now;
    armReader(now);
    if (state_ != State::connected) return;
    life_.joined(writer_.queued() > 0, now);
    // Records made while away go out after the increment, so peers see them in that order.
    pumpWriter(now);
}

bool RedisSession::connectAll(Failure& failure) {
    // The node we last used first, then the one we were given, then every node the cluster named;
    // all of it within one bound, however many nodes there are and whatever they do.
    const auto deadline = Clock::now() + milliseconds(kAttemptMs);
    LinkLimit limit(deadline);
    const std::string user = route_.seed() && !route_.seed()->user.empty() ? route_.seed()->user : "default";
    std::string errors;
    bool found = false, answered = false, electing = false;
    route_.setCluster(false);
    for (const RedisEndpoint& candidate : route_.candidates()) {
        if (found || Clock::now() >= deadline) break;
        RedisEndpoint at = candidate;
        for (int hop = 0; hop <= kMaxRedirects && !found; ++hop) {
            const auto login = cmd_.connect(at, linkName("cmd"), deadline);
            if (login == RedisLink::Login::refused) {
                // Never the password: only who tried where.
                failure = {"the server " + at.address() + " refused the login of user '" +
                               (at.user.empty() ? std::string("default") : at.user) + "'",
                           Trouble::refused};
                return false;
            }
            if (login == RedisLink::Login::failed) {
                errors += " " + cmd_.error() + ";";
                break;
            }
            // Any command on a key of the session tells a cluster node whether the slot is its own.
            const auto reply = cmd_.command({"EXISTS", key("epoch")});
            if (!reply) {
                errors += " " + cmd_.error() + ";";
                break;
            }
            if (reply->integer()) {
                route_.settle(at);
                found = true;
                break;
            }
            if (!reply->isError()) {
                errors += " " + at.address() + " answered EXISTS with " + reply->describe() + ";";
                break;
            }
            answered = true;
            const std::string error = reply->error();
            const RedisFailure kind = classifyError(error);
            if (kind == RedisFailure::refused) {
                failure = {"the server refuses user '" + user + "' the session's keys or channel: " + error,
                           Trouble::refused};
                return false;
            }
            errors += " " + at.address() + ": " + error + ";";
            if (electingError(error)) electing = true;
            if (kind != RedisFailure::redirect) break;  // a server loading, out of memory...
            route_.setCluster(true);
            const auto redirect = RedisRedirect::parse(error);
            if (redirect->ask) {
                // The slot is on its way elsewhere, and still this node's until it has gone.
                route_.settle(at);
                found = true;
                break;
            }
            at = redirect->target(at);
        }
    }
    if (!found) {
        // A cluster that answers without a master for the slot is choosing one: try again soon.
        const bool choosing = electing || (answered && route_.cluster());
        failure = {"no server holds the session:" + errors, choosing ? Trouble::electing : Trouble::network};
        return false;
    }
    learnCluster();
    if (!cmd_.ok()) {
        failure = {cmd_.error(), Trouble::network};
        return false;
    }
    const auto replicas = replicaCount();
    if (!replicas) {
        failure = {cmd_.ok() ? "the server answered INFO wrongly" : cmd_.error(), Trouble::network};
        return false;
    }
    replicas_ = *replicas;
    return linkAll(failure, deadline);
}

void RedisSession::learnCluster() {
    // A standalone server refuses CLUSTER commands; a cluster names every node, which is where
    // the session is looked for again after its node is lost.
    const auto reply = cmd_.command({"CLUSTER", "SLOTS"});
    if (!reply || reply->isError()) return;
    if (!route_.learn(*reply)) cmd_.fail("the server answered CLUSTER SLOTS with " + reply->describe());
}

std::optional<int> RedisSession::replicaCount() {
    const auto reply = cmd_.command({"INFO", "replication"});
    if (!reply) return std::nullopt;
    if (reply->isError()) return 0;  // not allowed to ask: no replica wait
    const auto info = reply->bulk();
    if (!info) {
        cmd_.fail("the server answered INFO with " + reply->describe());
        return std::nullopt;
    }
    const auto at = info->find("connected_slaves:");
    return at == std::string::npos ? 0 : std::max(0, std::atoi(info->c_str() + at + 17));
}

bool RedisSession::linkAll(Failure& failure, Clock::time_point deadline) {
    const RedisEndpoint node = *route_.node();
    const std::pair<RedisLink*, const char*> links[] = {
        {&readLink_, "read"}, {&notice_, "notice"}, {&writeLink_, "write"}, {&acker_, "ack"}};
    for (const auto& [link, role] : links) {
        const auto login = link->connect(node, linkName(role), deadline);
        if (login != RedisLink::Login::ok) {
            failure = {link->error(),
                       login == RedisLink::Login::refused ? Trouble::refused : Trouble::network};
            return false;
        }
    }
    // Sharded pub/sub keeps a session's notices on the shard that holds its slot.
    const auto reply = notice_.command(NoticeChannel::subscribe(route_.cluster(), key("notice")));
    if (!reply) {
        failure = {notice_.error(), Trouble::network};
        return false;
    }
    if (reply->isError()) {
        const std::string user = node.user.empty() ? std::string("default") : node.user;
        const Trouble trouble = troubleOf(reply->error());
        failure = {trouble == Trouble::refused ? "the server refuses user '" + user +
                                                     "' the session's keys or channel: " + reply->error()
                                               : "subscribing to the notices failed: " + reply->error(),
                   trouble};
        return false;
    }
    if (NoticeChannel::read(*reply).kind != NoticeChannel::Push::Kind::subscribed) {
        failure = {"the server answered the subscription with " + reply->describe(), Trouble::network};
        return false;
    }
    notice_.allowPushes(true);
    return true;
}

void RedisSession::dropLinks() {
    for (RedisLink* link : {&cmd_, &readLink_, &askReader_, &notice_, &writeLink_, &askWriter_, &acker_})
        link->close();
    notice_.allowPushes(false);
    writer_.linkLost();
    acking_.clear();
    ackAgain_.reset();
    readerArmed_ = false;
    readerProven_ = false;
    readerAsk_.reset();
}

void RedisSession::lose(const std::string& why, Trouble trouble) {
    if (state_ != State::connected && state_ != State::disconnected) return;
    if (lostRound_) return;  // the first reason of this round is the one told
    lostRound_ = true;
    ++losses_;
    dropLinks();
    state_ = State::disconnected;
    if (urgentPending()) return;  // the session is ending: nothing to tell
    life_.failed(why, trouble, Clock::now());
}

void RedisSession::follow(const std::string& why) {
    if (lostRound_) return;
    lostRound_ = true;
    ++losses_;
    log("[mars] " + why + ": following it");
    dropLinks();
    state_ = State::disconnected;
    life_.moved(Clock::now());
}

bool RedisSession::fault(const std::string& command, const RedisReply& reply) {
    lose("the server answered " + command + " with " + reply.describe(), Trouble::network);
    return false;
}

bool RedisSession::judge(const std::string& error) {
    const Trouble trouble = troubleOf(error);
    if (trouble == Trouble::refused) {
        const std::string user =
            route_.seed() && !route_.seed()->user.empty() ? route_.seed()->user : std::string("default");
        lose("the server refuses user '" + user + "' the session's keys or channel: " + error, trouble);
    } else {
        // The server's reason, the same whichever command met it: logged once while it lasts.
        lose("the server refuses the session's writes: " + error, trouble);
    }
    return false;
}

// ---- The command link ----

std::optional<RedisReply> RedisSession::call(const std::vector<std::string>& args) {
    auto reply = cmd_.command(args);
    if (!reply) {
        loseLink(cmd_);
        return std::nullopt;
    }
    if (!reply->isError() || classifyError(reply->error()) != RedisFailure::redirect) return reply;
    const auto turn = route_.redirected(reply->error(), cmd_.endpoint());
    if (turn.kind == SessionRoute::Turn::Kind::moved) {
        follow("the session's slot moved to " + turn.to.address());
        return std::nullopt;
    }
    // The slot is on its way to another node: this one command goes there, after ASKING.
    RedisLink once;
    if (once.connect(turn.to, linkName("ask"), Clock::now() + milliseconds(kAttemptMs)) !=
        RedisLink::Login::ok) {
        loseLink(once);
        return std::nullopt;
    }
    const auto asking = once.command({"ASKING"});
    if (!asking) {
        loseLink(once);
        return std::nullopt;
    }
    if (!asking->isStatus("OK")) {
        fault("ASKING", *asking);
        return std::nullopt;
    }
    auto there = once.command(args);
    if (!there) loseLink(once);
    return there;
}

bool RedisSession::callOk(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return false;
    if (reply->isError()) return judge(reply->error());
    if (!reply->isStatus("OK")) return fault(args[0], *reply);
    return true;
}

std::optional<int64_t> RedisSession::callInt(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return std::nullopt;
    if (reply->isError()) {
        judge(reply->error());
        return std::nullopt;
    }
    if (!reply->integer()) {
        fault(args[0], *reply);
        return std::nullopt;
    }
    return reply->integer();
}

std::optional<std::optional<std::string>> RedisSession::callText(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return std::nullopt;
    if (reply->isError()) {
        judge(reply->error());
        return std::nullopt;
    }
    if (reply->isNil()) return std::optional<std::string>();
    if (!reply->bulk()) {
        fault(args[0], *reply);
        return std::nullopt;
    }
    return reply->bulk();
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

// ---- Joining ----

bool RedisSession::join(bool silent) {
    const bool first = !joined_;
    std::string deliverAfter = first ? "0-0" : reader_.lastId();
    std::string scanFrom = writer_.uncertainFrom().value_or(deliverAfter);
    if (!checkEpoch(deliverAfter, scanFrom) || !publishVersions() ||
        !deliverHistory(first, silent, scanFrom, deliverAfter))
        return false;
    joined_ = true;
    // A joining participant needs the owner's canvas size (and status, if none is stored).
    if (first && role_ != 0 && !askedForStatus_ && !publish("requestStatus", "")) return false;
    return true;
}

bool RedisSession::checkEpoch(std::string& deliverAfter, std::string& scanFrom) {
    if (epoch_.empty()) {
        // The first board of a session marks it; a later one learns the mark.
        const auto reply = call({"SET", key("epoch"), randomId(), "NX"});
        if (!reply) return false;
        if (reply->isError()) return judge(reply->error());
        if (!reply->isStatus("OK") && !reply->isNil()) return fault("SET NX", *reply);
    }
    const auto current = callText({"GET", key("epoch")});
    if (!current) return false;
    const std::string epoch = current->value_or(std::string());
    if (epoch_.empty()) {
        epoch_ = epoch;
        return true;
    }
    if (epoch == epoch_) return true;

    // The server no longer holds what we applied. Someone may have put it back already.
    std::string seededId;
    if (!epoch.empty() && waitForSeed(seededId, 0)) {
        log("[mars] the server had lost the session; another board re-seeded it, reading on from there");
    } else {
        if (!cmd_.ok()) return false;
        log("[mars] the server lost the session (its epoch key is gone or new): re-seeding it");
        if (!reseed(seededId)) return false;
    }
    // Ids of the old log mean nothing in the new one, whose server's clock may run behind.
    deliverAfter = seededId;
    reader_.setLastId(seededId);
    scanFrom = "-";  // which of our own records the new log holds
    writer_.logReplaced();
    return true;
}

bool RedisSession::waitForSeed(std::string& seededId, int timeoutMs) {
    const auto until = Clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const auto epoch = callText({"GET", key("epoch")});
        if (!epoch) return false;
        const auto seeded = callText({"GET", key("seeded")});
        if (!seeded) return false;
        const std::string e = epoch->value_or(""), s = seeded->value_or("");
        const auto space = s.find(' ');
        if (!e.empty() && space != std::string::npos && s.substr(0, space) == e) {
            seededId = s.substr(space + 1);
            epoch_ = e;
            return true;
        }
        if (Clock::now() >= until || !pause(100)) return false;
    }
}

bool RedisSession::reseed(std::string& seededId) {
    // The owner seeds at once; a participant gives a connected owner time to do it first. Only the
    // board that wins the lock writes.
    if (role_ != 0 && waitForSeed(seededId, kOwnerGraceMs)) {
        log("[mars] another board re-seeded the session");
        return true;
    }
    if (!cmd_.ok()) return false;
    const auto lock = call({"SET", key("seedlock"), clientId_, "NX", "PX", "60000"});
    if (!lock) return false;
    if (lock->isError()) return judge(lock->error());
    if (!lock->isStatus("OK") && !lock->isNil()) return fault("SET NX", *lock);
    if (lock->isNil()) {
        if (waitForSeed(seededId, kSeedWaitMs)) {
            log("[mars] another board re-seeded the session");
            return true;
        }
        if (cmd_.ok()) lose("the board re-seeding the session did not finish", Trouble::network);
        return false;
    }

    // Status, canvas size, then every action in the order the log had them, each under its
    // sender's id and number, so every sender recognises its own.
    const auto all = copy_.inSeedOrder();
    if (copy_.status() && !callOk({"SET", key("status"), copy_.status()->json})) return false;
    std::string last = "0-0";
    for (std::size_t i = 0; i < all.size(); i += kBatch) {
        const std::size_t n = std::min(kBatch, all.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            const LogEntry& e = *all[i + k];
            cmd_.append(
                {"XADD", key("log"), "*", "from", e.from, "seq", e.seq, "kind", e.kind, "json", e.json}, 0);
        }
        std::vector<std::pair<int, RedisReply>> replies;
        if (!cmd_.collect(replies, n)) {
            loseLink(cmd_);
            return false;
        }
        for (const auto& [tag, r] : replies) {
            if (r.isError()) return judge(r.error());
            if (!r.bulk()) return fault("XADD", r);
            last = *r.bulk();
        }
    }
    if (replicas_ > 0 && !callInt({"WAIT", "1", std::to_string(kWaitReplicaMs)})) return false;
    const std::string epoch = randomId();
    if (!callOk({"SET", key("epoch"), epoch}) || !callOk({"SET", key("seeded"), epoch + " " + last}) ||
        !callInt({"DEL", key("seedlock")}))
        return false;
    epoch_ = epoch;
    seededId = last;
    log("[mars] re-seeded the session with " + std::to_string(copy_.actions()) + " action(s)" +
        (copy_.status() ? " and the status" : ""));
    return true;
}

bool RedisSession::publishVersions() {
    const nlohmann::json me{{"role", role_}, {"version", version_}, {"number", number_}};
    if (!callInt({"HSET", key("members"), clientId_, me.dump()})) return false;
    // Only the owner's connection may end the session for everyone.
    if (role_ == 0) {
        if (!callOk({"SET", key("owner"), clientId_})) return false;
        ownerClient_ = clientId_;
    } else {
        const auto owner = callText({"GET", key("owner")});
        if (!owner) return false;
        ownerClient_ = owner->value_or("");
    }
    const auto all = call({"HGETALL", key("members")});
    if (!all) return false;
    if (all->isError()) return judge(all->error());
    if (!all->isArray() || all->size() % 2) return fault("HGETALL", *all);
    bool older = false, newerOwner = false;
    for (std::size_t i = 0; i + 1 < all->size(); i += 2) {
        const auto client = RedisReply::bulkOf(all->at(i));
        const auto value = RedisReply::bulkOf(all->at(i + 1));
        if (!client || !value) return fault("HGETALL", *all);
        if (*client == clientId_) continue;
        try {
            const auto peer = nlohmann::json::parse(*value);
            const int version = peer.value("version", 1);
            if (version < version_) older = true;
            if (peer.value("role", 1) == 0 && version > version_) newerOwner = true;
        } catch (...) {
        }
    }
    if (older) life_.tell(23);
    if (newerOwner) life_.tell(24);
    return true;
}

std::optional<std::optional<std::string>> RedisSession::getStatus() {
    return callText({"GET", key("status")});
}

bool RedisSession::readRange(const std::string& start, const std::function<void(LogEntry&)>& each) {
    // Page by page: a long session never needs one giant reply.
    std::string from = start;
    const std::string count = std::to_string(LogReader::kPage);
    for (;;) {
        const auto reply = call({"XRANGE", key("log"), from, "+", "COUNT", count});
        if (!reply) return false;
        if (reply->isError()) return judge(reply->error());
        auto entries = LogReader::entries(reply->raw());
        if (!entries) return fault("XRANGE", *reply);
        for (LogEntry& e : *entries) each(e);
        if (entries->size() < std::size_t(LogReader::kPage)) return true;
        from = "(" + entries->back().id;
    }
}

bool RedisSession::deliverHistory(bool full, bool silent, const std::string& scanFrom,
                                  const std::string& deliverAfter) {
    if (full && role_ != 0) {
        // Without a stored status the joiner would put every action on a page of its own that the
        // owner's first status then removes: ask the owner and wait a little.
        auto status = getStatus();
        if (!status) return false;
        if (!*status) {
            askedForStatus_ = true;
            if (!publish("requestStatus", "")) return false;
            const auto until = Clock::now() + milliseconds(kStatusWaitMs);
            while (Clock::now() < until) {
                if (!pause(50)) {
                    lose("given up: the session is ending", Trouble::network);
                    return false;
                }
                status = getStatus();
                if (!status) return false;
                if (*status) break;
            }
        }
    }
    LogReader::History history(clientId_, deliverAfter, full);
    std::string start = "-";
    if (!full && scanFrom != "-")
        start = "(" + (LogReader::idAfter(scanFrom, deliverAfter) ? deliverAfter : scanFrom);
    const bool ok = readRange(start, [&](LogEntry& e) {
        if (!history.wants(e)) return;  // applied before: only our own records mattered
        copy_.absorb(e);
        reader_.setLastId(e.id);
        history.add(e, copy_.selectedPage());
    });
    if (!ok) return false;
    reader_.advance(deliverAfter);
    // Of the records whose fate was unknown, exactly those the log holds are delivered.
    if (writer_.uncertain() > 0) {
        if (const std::size_t found = writer_.settle(history.ownSeqs))
            log("[mars] " + std::to_string(found) + " record(s) the server already had are not sent again");
    } else {
        writer_.settle({});
    }

    // Read after the range: a status written meanwhile is in it or arrives live; never lost.
    const auto status = getStatus();
    if (!status) return false;

    if (!history.size.empty()) postEvent("updateCanvasSize", history.size);
    if (full && history.actions.empty() && !*status)
        return true;  // nothing shared yet: keep the joiner's page
    if (!full && history.screenChanged) postEvent("changeScreenSource", "");
    // After a moved slot the board has everything already unless something came meanwhile.
    if (silent && !full && history.actions.empty() && !history.screenChanged) return true;

    std::vector<const char*> texts;
    texts.reserve(history.actions.size());
    for (const std::string& a : history.actions) texts.push_back(a.c_str());
    const MessageContentPair record{texts.data(), int64_t(texts.size()),
                                    *status ? (*status)->c_str() : nullptr, full ? 0 : 1};
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record))
        log("[mars] the board refused the history");
    return true;
}

// ---- The live links ----

void RedisSession::pumpWriter(Clock::time_point now) {
    if (state_ != State::connected || !writeLink_.ok() || !writer_.ready() || now < writerDue_) return;
    sendBatch(writeLink_, false);
}

void RedisSession::sendBatch(RedisLink& link, bool asking) {
    const auto commands = writer_.begin(writerKeys(), reader_.lastId());
    if (asking) link.append({"ASKING"}, kAsking);
    for (const auto& c : commands) link.append(c, kTx);
    batchViaAsk_ = asking;
    if (!link.push()) loseLink(link);
}

void RedisSession::onWriterReplies(RedisLink& link) {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = link.receive(got);
    for (auto& [tag, reply] : got) {
        if (state_ != State::connected) return;
        if (tag == kAsking) {
            if (!reply.isStatus("OK")) {
                fault("ASKING", reply);
                return;
            }
            continue;
        }
        takeWriterReply(reply, &link == &askWriter_);
    }
    if (state_ != State::connected || ok) return;
    if (&link == &askWriter_ && !(writer_.inFlight() && batchViaAsk_))
        askWriter_.close();  // only a helper while the slot migrates
    else
        loseLink(link);
}

void RedisSession::takeWriterReply(const RedisReply& reply, bool viaAsk) {
    const auto now = Clock::now();
    switch (writer_.take(reply)) {
        case LogWriter::Verdict::more:
            return;
        case LogWriter::Verdict::stored: {
            life_.wrote(now);
            const uint64_t seq = writer_.lastStored();
            if (replicas_ == 0)
                writer_.confirm(seq);
            else if (!viaAsk)
                askReplica(seq);
            // Written to the importing node, they are looked for in its log once the slot is there.
            return;
        }
        case LogWriter::Verdict::tryAgain:
            writerDue_ = now + kTryAgain;
            return;
        case LogWriter::Verdict::redirect: {
            const auto turn =
                route_.redirected(writer_.reason(), viaAsk ? askWriter_.endpoint() : writeLink_.endpoint());
            if (turn.kind == SessionRoute::Turn::Kind::moved) {
                follow("the session's slot moved to " + turn.to.address());
                return;
            }
            if (viaAsk || turn.kind != SessionRoute::Turn::Kind::ask) {
                writerDue_ = now + kTryAgain;  // a migration between states: a moment later
                return;
            }
            // Exactly the redirected batch goes to the importing node, after ASKING, in order.
            if (!askWriter_.ok() || !(askWriter_.endpoint() == turn.to)) {
                LinkLimit limit(now + milliseconds(kAttemptMs));
                if (askWriter_.connect(turn.to, linkName("askw"), now + milliseconds(kAttemptMs)) !=
                    RedisLink::Login::ok) {
                    loseLink(askWriter_);
                    return;
                }
            }
            sendBatch(askWriter_, true);
            return;
        }
        case LogWriter::Verdict::refused:
            judge(writer_.reason());
            return;
        case LogWriter::Verdict::fault:
            lose(writer_.reason(), Trouble::network);
            return;
    }
}

void RedisSession::askReplica(uint64_t seq) {
    if (!acker_.append({"SET", key(("ack:" + clientId_).c_str()), std::to_string(seq), "EX",
                        std::to_string(kExpireSeconds)},
                       kAckSet) ||
        !acker_.append({"WAIT", "1", std::to_string(kWaitReplicaMs)}, kAckWait) || !acker_.push()) {
        loseLink(acker_);
        return;
    }
    acking_.push_back({seq, false, Clock::now()});
}

void RedisSession::onAckerReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = acker_.receive(got);
    for (auto& [tag, reply] : got) {
        if (state_ != State::connected) return;
        if (acking_.empty()) {
            fault("the replica's confirmation", reply);
            return;
        }
        const auto now = Clock::now();
        if (tag == kAckSet) {
            if (reply.isStatus("OK")) continue;
            if (!reply.isError()) {
                fault("SET", reply);
                return;
            }
            const auto kind = classifyError(reply.error());
            if (kind == RedisFailure::redirect) {
                const auto turn = route_.redirected(reply.error(), acker_.endpoint());
                if (turn.kind == SessionRoute::Turn::Kind::moved) {
                    follow("the session's slot moved to " + turn.to.address());
                    return;
                }
            } else if (kind != RedisFailure::tryAgain) {
                judge(reply.error());
                return;
            }
            acking_.front().spoiled = true;  // the slot is migrating: ask again in a moment
            continue;
        }
        const auto confirmed = reply.integer();
        if (!confirmed) {
            fault("WAIT", reply);
            return;
        }
        const Ask ask = acking_.front();
        acking_.pop_front();
        if (ask.spoiled || (*confirmed < 1 && now - ask.at < milliseconds(kWaitReplicaMs / 2))) {
            // Asked again after a pause: a server that answers at once is never asked in a loop.
            ackAgain_ = std::max(ackAgain_.value_or(0), ask.seq);
            ackDue_ = ask.at + milliseconds(kWaitReplicaMs);
            continue;
        }
        if (*confirmed >= 1) {
            writer_.confirm(ask.seq);
            continue;
        }
        // No replica confirmed in time: keep the records and ask again, unless none is left.
        const auto replicas = replicaCount();
        if (!replicas) {
            loseLink(cmd_);
            return;
        }
        replicas_ = *replicas;
        if (replicas_ > 0)
            askReplica(ask.seq);
        else
            writer_.confirm(ask.seq);
    }
    if (state_ == State::connected && !ok) loseLink(acker_);
}

void RedisSession::armReader(Clock::time_point now) {
    RedisLink& link = readerAsk_ ? askReader_ : readLink_;
    if (readerAsk_ && (!askReader_.ok() || !(askReader_.endpoint() == *readerAsk_))) {
        LinkLimit limit(now + milliseconds(kAttemptMs));
        if (askReader_.connect(*readerAsk_, linkName("askr"), now + milliseconds(kAttemptMs)) !=
            RedisLink::Login::ok) {
            loseLink(askReader_);
            return;
        }
    }
    if (readerAsk_) link.append({"ASKING"}, kAsking);
    link.append(reader_.liveCommand(key("log"), readerProven_), kRead);
    if (!link.push()) {
        loseLink(link);
        return;
    }
    readerArmed_ = true;
    readerArmedAt_ = now;
}

void RedisSession::onReaderReplies(RedisLink& link) {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = link.receive(got);
    for (auto& [tag, reply] : got) {
        if (state_ != State::connected) return;
        const auto now = Clock::now();
        if (tag == kAsking) {
            if (!reply.isStatus("OK")) {
                fault("ASKING", reply);
                return;
            }
            continue;
        }
        readerArmed_ = false;
        if (reply.isError()) {
            const std::string error = reply.error();
            const auto kind = classifyError(error);
            if (kind == RedisFailure::redirect) {
                const auto turn = route_.redirected(error, link.endpoint());
                if (turn.kind == SessionRoute::Turn::Kind::moved) {
                    follow("the session's slot moved to " + turn.to.address());
                    return;
                }
                readerAsk_ = turn.to;  // the log went ahead to the importing node: read it there
                readerDue_ = now;
            } else if (kind == RedisFailure::tryAgain) {
                readerDue_ = now + kTryAgain;
            } else {
                judge(error);
                return;
            }
            continue;
        }
        auto entries = LogReader::liveEntries(reply);
        if (!entries) {
            fault("XREAD", reply);
            return;
        }
        const bool blocked = readerProven_;
        if (!readerProven_) {
            readerProven_ = true;
            life_.read(now);
        }
        for (LogEntry& e : *entries) {
            copy_.absorb(e);
            reader_.setLastId(e.id);
            if (e.from != clientId_) postEvent(e.kind, e.json);
        }
        // A block that came back at once with nothing is not repeated without a pause.
        const bool early =
            blocked && entries->empty() && now - readerArmedAt_ < milliseconds(LogReader::kLiveBlockMs / 2);
        readerDue_ = early ? readerArmedAt_ + milliseconds(LogReader::kLiveBlockMs) : now;
    }
    if (state_ == State::connected && !ok) loseLink(link);
}

void RedisSession::onNoticeReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = notice_.receive(got);
    bool closed = false;
    for (auto& [tag, reply] : got) {
        const auto push = NoticeChannel::read(reply);
        switch (push.kind) {
            case NoticeChannel::Push::Kind::subscribed:
                break;
            case NoticeChannel::Push::Kind::unreadable:
                log("[mars] unreadable notice dropped");
                break;
            case NoticeChannel::Push::Kind::left:
                // The server drops sharded subscribers when the slot leaves it.
                follow("the notice channel left " + notice_.endpoint().address());
                return;
            case NoticeChannel::Push::Kind::fault:
                fault("the notice channel", reply);
                return;
            case NoticeChannel::Push::Kind::notice:
                if (push.from == clientId_) break;
                if (push.notice == "laserPen") {
                    postEvent("laserPen", push.json);
                } else if (push.notice == "requestStatus" && role_ == 0) {
                    postStatus(47);
                } else if (push.notice == "close" && role_ != 0) {
                    // The owner may have come back under a new connection since we looked.
                    if (push.from != ownerClient_) {
                        const auto owner = callText({"GET", key("owner")});
                        if (!owner) return;
                        ownerClient_ = owner->value_or("");
                    }
                    if (!push.from.empty() && push.from == ownerClient_)
                        closed = true;
                    else
                        log("[mars] close notice from client '" + push.from +
                            "', which is not the owner's connection: ignored");
                }
                break;
        }
    }
    if (closed) {
        // The owner closed the whiteboard: this participant's session is over.
        log("[mars] the owner closed the whiteboard");
        {
            LinkLimit limit(Clock::now() + milliseconds(kEndMs));
            (void)cmd_.command({"HDEL", key("members"), clientId_});
        }
        dropLinks();
        state_ = State::ended;
        writer_.clear();
        life_.ended();
        postStatus(99);
        return;
    }
    if (state_ == State::connected && !ok) loseLink(notice_);
}

void RedisSession::onCommandReplies() {
    // Between commands only keep-alives are due: anything else is a reply nobody asked for.
    std::vector<std::pair<int, RedisReply>> got;
    if (!cmd_.receive(got)) {
        loseLink(cmd_);
        return;
    }
    if (!got.empty()) fault("nothing", got.front().second);
}

void RedisSession::keepAlive(Clock::time_point now) {
    // Every link is known alive within a few seconds: each owes a reply at least that often (the
    // live reader's block ends every two seconds; the others are pinged when idle).
    for (RedisLink* link : {&cmd_, &readLink_, &askReader_, &notice_, &writeLink_, &askWriter_, &acker_}) {
        if (!link->ok()) continue;
        if (link->silence(now) >= kSilence) {
            lose("the server " + link->endpoint().address() + " did not answer for 5 s", Trouble::network);
            return;
        }
        const bool reader = link == &readLink_ || link == &askReader_;
        if (!reader && link->awaiting() == 0 && now - link->lastHeard() >= kIdlePing && !link->ping()) {
            loseLink(*link);
            return;
        }
    }
}

bool RedisSession::drain(Clock::time_point until) {
    // Before leaving: what is on its way is confirmed (or known not to be) before the links go.
    LinkLimit limit(until);
    for (;;) {
        if (state_ != State::connected) return false;
        const bool busy =
            writer_.queued() > writer_.stored() || writer_.inFlight() || !acking_.empty() || ackAgain_;
        if (!busy) return true;
        const auto now = Clock::now();
        if (now >= until) return false;
        pumpWriter(now);
        if (ackAgain_ && now >= ackDue_) {
            const uint64_t seq = *ackAgain_;
            ackAgain_.reset();
            askReplica(seq);
        }
        pollfd fds[3] = {{writeLink_.ok() ? writeLink_.fd() : -1, POLLIN, 0},
                         {askWriter_.ok() ? askWriter_.fd() : -1, POLLIN, 0},
                         {acker_.ok() ? acker_.fd() : -1, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<milliseconds>(until - now).count();
        ::poll(fds, 3, int(std::clamp<int64_t>(left, 1, 50)));
        if (state_ == State::connected && fds[0].revents) onWriterReplies(writeLink_);
        if (state_ == State::connected && fds[1].revents) onWriterReplies(askWriter_);
        if (state_ == State::connected && fds[2].revents) onAckerReplies();
        if (state_ == State::connected) keepAlive(Clock::now());
    }
}

bool RedisSession::publish(const std::string& kind, const std::string& json) {
    return callInt(NoticeChannel::publish(route_.cluster(), key("notice"), clientId_, kind, json))
        .has_value();
}

// ---- The board's calls ----

void RedisSession::send(const std::string& kind, const std::string& json) {
    if (state_ == State::ended) {
        log("[mars] session ended, " + kind + " dropped");
        return;
    }
    if (state_ != State::connected && writer_.queued() >= kMaxOffline) {
        log("[mars] offline queue full, " + kind + " dropped");
        return;
    }
    writer_.queue(kind, json);
    // A long burst goes out while it is being queued, not all at the end.
    if (state_ == State::connected && writer_.queued() - writer_.stored() >= kBatch) pumpWriter(Clock::now());
}

void RedisSession::sendLaser(const std::string& json) {
    // Laser samples are only worth something now.
    if (state_ == State::connected) (void)publish("laserPen", json);
}

void RedisSession::leave() {
    if (state_ != State::connected) return;
    const auto until = Clock::now() + milliseconds(kEndMs);
    if (!drain(until)) return;
    LinkLimit limit(until);
    (void)callInt({"HDEL", key("members"), clientId_});
}

void RedisSession::close() {
    if (state_ != State::connected) return;
    const auto until = Clock::now() + milliseconds(kEndMs);
    if (!drain(until)) return;
    LinkLimit limit(until);
    if (!publish("close", "") || !callInt({"HDEL", key("members"), clientId_})) return;
    for (const char* k : {"log", "status", "members", "owner", "epoch", "seeded"})
        if (!call({"EXPIRE", key(k), std::to_string(kExpireSeconds)})) return;
}

void RedisSession::end() {
    if (state_ == State::idle || state_ == State::ended) {
        state_ = State::ended;
        return;
    }
    if (state_ == State::connected && writer_.queued() > 0) drain(Clock::now() + milliseconds(kEndMs));
    const std::size_t stored = writer_.stored(), unsent = writer_.queued() - stored;
    if (unsent) log("[mars] " + std::to_string(unsent) + " record(s) not sent before the end");
    if (stored)
        log("[mars] " + std::to_string(stored) +
            " record(s) stored but not confirmed by a replica before the end");
    dropLinks();
    state_ = State::ended;
    joined_ = false;
    askedForStatus_ = false;
    reader_.setLastId("0-0");
    writer_.clear();
    epoch_.clear();
    copy_.clear();
    life_.ended();
    postStatus(99);
}

void RedisSession::networkChanged() {
    if (state_ == State::connected) {
        lose("network changed", Trouble::network);
    } else if (state_ == State::disconnected) {
        life_.retryNow(Clock::now());
    }
}

void RedisSession::ensureConnected() {
    if (state_ == State::disconnected) life_.retryNow(Clock::now());
}

void RedisSession::postStatus(int64_t code) {
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_status(port_, code))
        log("[mars] the board refused status " + std::to_string(code));
}

void RedisSession::postEvent(const std::string& kind, const std::string& json) {
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_event(port_, kind.c_str(), json.c_str(), 0))
        log("[mars] the board refused " + kind);
}

void RedisSession::log(const std::string& line) {
    const QuorApi* api = api_.load();
    if (api && api->log) api->log(line.c_str());
}
