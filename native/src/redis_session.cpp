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

constexpr std::size_t kMaxOffline = 100000;  // records kept while no server is reachable
constexpr std::size_t kBatch = 500;          // records per pipelined write
constexpr int kPage = 1000;                  // log entries per XRANGE page
constexpr int kLinkTimeoutMs = 3000;
constexpr int kStatusWaitMs = 2000;
constexpr int kWaitReplicaMs = 1000;
constexpr int kOwnerGraceMs = 3000;  // a participant leaves re-seeding to the owner this long
constexpr int kSeedWaitMs = 30000;
constexpr int kExpireSeconds = 86400;
constexpr int kMaxRedirects = 5;

std::string randomId() {
    std::random_device device;
    std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^
                        uint64_t(Clock::now().time_since_epoch().count()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}

std::string str(const redisReply* r) { return RedisLink::text(r); }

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

// Stream ids "ms-seq" in order; "0-0" and "-" before everything.
std::pair<uint64_t, uint64_t> idParts(const std::string& id) {
    if (id.empty() || id == "-") return {0, 0};
    const auto dash = id.find('-');
    const uint64_t ms = std::strtoull(id.c_str(), nullptr, 10);
    const uint64_t seq = dash == std::string::npos ? 0 : std::strtoull(id.c_str() + dash + 1, nullptr, 10);
    return {ms, seq};
}
bool idAfter(const std::string& a, const std::string& b) { return idParts(a) > idParts(b); }

std::string selectedPageOf(const std::string& statusJson) {
    try {
        const auto status = nlohmann::json::parse(statusJson);
        const auto& pd = status.at("pd");
        const auto cp = status.value("cp", 0);
        if (cp >= 0 && std::size_t(cp) < pd.size()) return pd[std::size_t(cp)].at("id").get<std::string>();
    } catch (...) {
    }
    return {};
}

std::string pageOf(const std::string& envelopeJson) {
    try {
        return nlohmann::json::parse(envelopeJson).value("a_cp_id", std::string());
    } catch (...) {
        return {};
    }
}

bool refusalError(const std::string& e) {
    return e.rfind("NOPERM", 0) == 0 || e.rfind("NOAUTH", 0) == 0 || e.rfind("WRONGPASS", 0) == 0;
}

// The entries of an XRANGE reply, or of one stream of an XREAD reply.
template <typename Each>
std::size_t parseEntries(const redisReply* list, std::string* lastId, Each&& each) {
    if (!list || list->type != REDIS_REPLY_ARRAY) return 0;
    for (std::size_t i = 0; i < list->elements; ++i) {
        const redisReply* item = list->element[i];
        if (item->type != REDIS_REPLY_ARRAY || item->elements != 2) continue;
        std::string id = str(item->element[0]);
        const redisReply* fields = item->element[1];
        std::string from, seq, kind, json;
        if (fields->type == REDIS_REPLY_ARRAY) {
            for (std::size_t f = 0; f + 1 < fields->elements; f += 2) {
                const redisReply* name = fields->element[f];
                std::string value = str(fields->element[f + 1]);
                const std::string n = str(name);
                if (n == "from")
                    from = std::move(value);
                else if (n == "seq")
                    seq = std::move(value);
                else if (n == "kind")
                    kind = std::move(value);
                else if (n == "json")
                    json = std::move(value);
            }
        }
        if (lastId) *lastId = id;
        each(std::move(id), std::move(from), std::move(seq), std::move(kind), std::move(json));
    }
    return list->elements;
}

}  // namespace

RedisSession& RedisSession::instance() {
    static RedisSession session;
    return session;
}

RedisSession::RedisSession() : clientId_(randomId()) {
    if (const char* v = std::getenv("TAVRIN_MARS_VERSION")) version_ = std::max(1, std::atoi(v));
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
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

void RedisSession::enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    work_.push_back(std::move(work));
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

void RedisSession::run() {
    for (;;) {
        runQueued();
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
        }
        // Records queued by this round go out together; what awaits a replica is asked again soon.
        if (state_ == State::connected && written_ < pending_.size() && !flush())
            connectionLost(writer_.error());
        int timeout = 1000;
        if (state_ == State::disconnected) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt_ - Clock::now());
            timeout = int(std::clamp<int64_t>(wait.count(), 0, 1000));
        }
        pollfd fds[5] = {
            {wake_[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (state_ == State::connected) {
            fds[1].fd = reader_.fd();
            fds[2].fd = notice_.fd();
            fds[3].fd = writer_.fd();
            fds[4].fd = acker_.fd();
        }
        ::poll(fds, 5, timeout);
        if (fds[0].revents) {
            char buf[256];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        if (state_ == State::connected && fds[1].revents) onReaderReadable();
        if (state_ == State::connected && fds[2].revents) onNoticeReadable();
        if (state_ == State::connected && fds[3].revents && !takeReplies(writer_, &RedisSession::takeWriterReply))
            connectionLost(writerError_);
        if (state_ == State::connected && fds[4].revents && !takeReplies(acker_, &RedisSession::takeAckerReply))
            connectionLost(writerError_);
        if (state_ == State::disconnected && Clock::now() >= nextAttempt_) attempt();
        // A server that stopped answering never closes our sockets: ask it now and then.
        if (state_ == State::connected && Clock::now() - lastPing_ > std::chrono::seconds(5)) {
            lastPing_ = Clock::now();
            if (!cmd_.run({"PING"})) connectionLost(cmd_.error());
        }
    }
    dropLinks();
}

void RedisSession::runQueued() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(work_);
    }
    for (auto& fn : work) {
        try {
            fn();
        } catch (const std::exception& e) {
            log(std::string("[mars] error: ") + e.what());
        } catch (...) {
            log("[mars] unknown error");
        }
    }
}

std::string RedisSession::key(const char* suffix) const { return "wb:{" + sessionId_ + "}:" + suffix; }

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
    seed_ = parseHost(std::move(host));
    node_.reset();
    known_.clear();
}

void RedisSession::setMoreInfo(int32_t, int32_t) {}

void RedisSession::start() {
    if (state_ == State::connected || state_ == State::disconnected) return;
    if (!seed_) {
        // No server given: the board works on its own.
        log("[mars] no server host, the session stays local");
        return;
    }
    state_ = State::disconnected;
    failedAttempts_ = 0;
    lostPosted_ = false;
    refusedPosted_ = false;
    postStatus(0);
    postStatus(1);
    nextAttempt_ = Clock::now();
}

void RedisSession::attempt() {
    refusal_.clear();
    if (connectAll()) {
        state_ = State::connected;
        lastPing_ = Clock::now();
        failedAttempts_ = 0;
        lostPosted_ = false;
        refusedPosted_ = false;
        postStatus(2);
        const bool first = !joined_;
        std::string deliverAfter = first ? "0-0" : lastId_;
        std::string scanFrom = unackedFrom_.value_or(deliverAfter);
        if (!checkEpoch(deliverAfter, scanFrom) || !publishVersions() ||
            !deliverHistory(first, scanFrom, deliverAfter) || !armReader()) {
            connectionLost(cmd_.error());
            if (!refusal_.empty()) attemptFailed();
            return;
        }
        // Records made while away go out after the increment, so peers see them in that order.
        if (!flush()) {
            connectionLost(writer_.error());
            return;
        }
        joined_ = true;
        postStatus(7);
        // A joining participant needs the owner's canvas size (and status, if none is stored).
        if (first && role_ != 0 && !askedForStatus_) publish("requestStatus", "");
        return;
    }
    attemptFailed();
}

void RedisSession::attemptFailed() {
    dropLinks();
    ++failedAttempts_;
    if (!lostPosted_) {
        postStatus(3);
        lostPosted_ = true;
    }
    if (!refusal_.empty()) {
        // Trying again soon does not change a refusal: tell the board now, then ask rarely.
        if (!refusedPosted_) {
            log("[mars] " + refusal_);
            postStatus(4);
            refusedPosted_ = true;
        }
        failedAttempts_ = std::max(failedAttempts_, 4);
    } else if (failedAttempts_ == 3 && !refusedPosted_) {
        postStatus(4);
    }
    scheduleRetry();
}

void RedisSession::scheduleRetry() {
    // 0.5 s, 1 s, 2 s, 4 s, then every 5 s.
    const int delay = std::min(5000, 500 << std::min(failedAttempts_ - 1, 4));
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(std::max(delay, 500));
}

void RedisSession::judgeError(const std::string& error) {
    if (!refusalError(error)) return;
    const std::string user = seed_ && !seed_->user.empty() ? seed_->user : std::string("default");
    refusal_ = "the server refuses user '" + user + "' the session's keys or channel: " + error;
}

bool RedisSession::linkTo(const RedisEndpoint& node) {
    const std::string base = "wb-" + nameSafe(number_) + "-" + clientId_.substr(0, 8);
    const auto login = cmd_.connect(node, base + "-cmd", kLinkTimeoutMs);
    if (login == RedisLink::Login::refused) {
        // Never the password: only who tried where.
        const std::string user = node.user.empty() ? std::string("default") : node.user;
        refusal_ = "the server " + node.address() + " refused the login of user '" + user + "'";
        return false;
    }
    return login == RedisLink::Login::ok;
}

bool RedisSession::connectAll() {
    // The node we last used first, then the one we were given, then every node the cluster named.
    std::vector<RedisEndpoint> candidates;
    auto add = [&](const RedisEndpoint& e) {
        if (std::find(candidates.begin(), candidates.end(), e) == candidates.end()) candidates.push_back(e);
    };
    if (node_) add(*node_);
    add(*seed_);
    for (const auto& k : known_) add(k);

    std::string errors;
    bool found = false;
    cluster_ = false;
    for (std::size_t c = 0; c < candidates.size() && !found; ++c) {
        RedisEndpoint at = candidates[c];
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            if (!linkTo(at)) {
                if (!refusal_.empty()) return false;
                errors += " " + at.address() + ": " + cmd_.error() + ";";
                break;
            }
            // Any command on a key of the session tells a cluster node whether the slot is its own.
            redisReply* reply = cmd_.command({"EXISTS", key("epoch")});
            if (reply) {
                RedisLink::freeReply(reply);
                node_ = at;
                found = true;
                break;
            }
            const std::string error = cmd_.ok() ? cmd_.replyError() : cmd_.error();
            judgeError(error);
            if (!refusal_.empty()) return false;
            const auto redirect = RedisRedirect::parse(error);
            errors += " " + at.address() + ": " + error + ";";
            if (!redirect) break;  // CLUSTERDOWN while a replica takes over, a server loading...
            cluster_ = true;
            at = redirect->target(at);
        }
    }
    if (!found) {
        log("[mars] no server holds the session:" + errors);
        return false;
    }
    learnCluster();
    replicas_ = replicaCount();
    const std::string base = "wb-" + nameSafe(number_) + "-" + clientId_.substr(0, 8);
    if (reader_.connect(*node_, base + "-read", kLinkTimeoutMs) != RedisLink::Login::ok ||
        notice_.connect(*node_, base + "-notice", kLinkTimeoutMs) != RedisLink::Login::ok ||
        writer_.connect(*node_, base + "-write", kLinkTimeoutMs) != RedisLink::Login::ok ||
        acker_.connect(*node_, base + "-ack", kLinkTimeoutMs) != RedisLink::Login::ok) {
        log("[mars] connect to " + node_->address() + " failed: " + reader_.error() + notice_.error() +
            writer_.error() + acker_.error());
        return false;
    }
    // Sharded pub/sub keeps a session's notices on the shard that holds its slot.
    redisReply* reply = notice_.command({cluster_ ? "SSUBSCRIBE" : "SUBSCRIBE", key("notice")});
    if (!reply) {
        judgeError(notice_.replyError());
        log("[mars] subscribing to the notices failed: " +
            (notice_.ok() ? notice_.replyError() : notice_.error()));
        return false;
    }
    RedisLink::freeReply(reply);
    return true;
}

void RedisSession::learnCluster() {
    // A standalone server refuses CLUSTER commands; a cluster names every node, which is where
    // the session is looked for again after its node is lost.
    redisReply* reply = cmd_.command({"CLUSTER", "SLOTS"});
    if (!reply) return;
    cluster_ = true;
    std::vector<RedisEndpoint> nodes;
    for (std::size_t i = 0; reply->type == REDIS_REPLY_ARRAY && i < reply->elements; ++i) {
        const redisReply* range = reply->element[i];
        for (std::size_t n = 2; range->type == REDIS_REPLY_ARRAY && n < range->elements; ++n) {
            const redisReply* node = range->element[n];
            if (node->type != REDIS_REPLY_ARRAY || node->elements < 2) continue;
            RedisEndpoint e = *seed_;
            e.host = str(node->element[0]);
            if (e.host.empty()) e.host = node_->host;
            e.port = int(node->element[1]->integer);
            if (std::find(nodes.begin(), nodes.end(), e) == nodes.end()) nodes.push_back(e);
        }
    }
    RedisLink::freeReply(reply);
    if (!nodes.empty()) known_ = std::move(nodes);
}

int RedisSession::replicaCount() {
    redisReply* reply = cmd_.command({"INFO", "replication"});
    if (!reply) return 0;  // not allowed to ask: no replica wait
    const std::string info = str(reply);
    RedisLink::freeReply(reply);
    const auto at = info.find("connected_slaves:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 17);
}

void RedisSession::dropLinks() {
    cmd_.close();
    reader_.close();
    notice_.close();
    writer_.close();
    acker_.close();
    inFlight_.clear();
    acking_.clear();
}

void RedisSession::connectionLost(const std::string& why) {
    if (state_ != State::connected) return;
    log("[mars] connection lost: " + why);
    dropLinks();
    state_ = State::disconnected;
    written_ = 0;  // still pending; the increment after the reconnect shows which arrived
    postStatus(3);
    lostPosted_ = true;
    failedAttempts_ = 0;
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(500);
}

redisReply* RedisSession::call(const std::vector<std::string>& args, bool soft) {
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        redisReply* reply = cmd_.command(args);
        if (reply || !cmd_.ok()) return reply;
        const std::string error = cmd_.replyError();
        const auto redirect = RedisRedirect::parse(error);
        if (redirect && redirect->ask) {
            // The slot is on its way to another node: this one command goes there, after ASKING.
            RedisLink once;
            const RedisEndpoint at = redirect->target(*node_);
            if (once.connect(at, "wb-ask", kLinkTimeoutMs) == RedisLink::Login::ok && once.run({"ASKING"})) {
                if (redisReply* r = once.command(args)) return r;
            }
            cmd_.fail("ASK redirect to " + at.address() + " failed");
            return nullptr;
        }
        if (redirect) {
            // The slot moved for good (a failover or a migration): reconnect to its owner.
            node_ = redirect->target(*node_);
            cluster_ = true;
            cmd_.fail("the session moved to " + node_->address());
            return nullptr;
        }
        judgeError(error);
        if (!soft) cmd_.fail(error);
        return nullptr;
    }
    cmd_.fail("too many redirects");
    return nullptr;
}

void RedisSession::noteMoved(const std::string& error) {
    // A MOVED reply names the session's new node: the reconnect goes there.
    const auto redirect = RedisRedirect::parse(error);
    if (redirect && !redirect->ask && node_) node_ = redirect->target(*node_);
}

bool RedisSession::callOk(const std::vector<std::string>& args) {
    redisReply* reply = call(args);
    RedisLink::freeReply(reply);
    return reply != nullptr;
}

bool RedisSession::checkEpoch(std::string& deliverAfter, std::string& scanFrom) {
    if (epoch_.empty()) {
        // The first board of a session marks it; a later one learns the mark.
        if (!callOk({"SET", key("epoch"), randomId(), "NX"})) return false;
    }
    redisReply* reply = call({"GET", key("epoch")});
    if (!reply) return false;
    const std::string current = reply->type == REDIS_REPLY_STRING ? str(reply) : std::string();
    RedisLink::freeReply(reply);
    if (epoch_.empty()) {
        epoch_ = current;
        return true;
    }
    if (current == epoch_) return true;

    // The server no longer holds what we applied. Someone may have put it back already.
    std::string seededId;
    if (!current.empty() && waitForSeed(seededId, 0)) {
        log("[mars] the server had lost the session; another board re-seeded it, reading on from there");
    } else {
        log("[mars] the server lost the session (its epoch key is gone or new): re-seeding it");
        if (!reseed(seededId)) return false;
    }
    // Ids of the old log mean nothing in the new one, whose server's clock may run behind.
    deliverAfter = seededId;
    lastId_ = seededId;
    scanFrom = "-";  // which of our own records the new log holds
    return true;
}

bool RedisSession::waitForSeed(std::string& seededId, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        redisReply* e = call({"GET", key("epoch")});
        if (!e) return false;
        const std::string epoch = str(e);
        RedisLink::freeReply(e);
        redisReply* s = call({"GET", key("seeded")});
        if (!s) return false;
        const std::string seeded = str(s);
        RedisLink::freeReply(s);
        const auto space = seeded.find(' ');
        if (!epoch.empty() && space != std::string::npos && seeded.substr(0, space) == epoch) {
            seededId = seeded.substr(space + 1);
            epoch_ = epoch;
            return true;
        }
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
    redisReply* lock = call({"SET", key("seedlock"), clientId_, "NX", "PX", "60000"});
    if (!lock) return false;
    const bool mine = lock->type == REDIS_REPLY_STATUS;
    RedisLink::freeReply(lock);
    if (!mine) {
        if (waitForSeed(seededId, kSeedWaitMs)) {
            log("[mars] another board re-seeded the session");
            return true;
        }
        if (cmd_.ok()) cmd_.fail("the board re-seeding the session did not finish");
        return false;
    }

    // Status, canvas size, then every action in the order the log had them, each under its
    // sender's id and number, so every sender recognises its own.
    std::vector<const Entry*> all;
    if (copyStatus_) all.push_back(&*copyStatus_);
    if (copySize_) all.push_back(&*copySize_);
    for (const Entry& e : copy_) all.push_back(&e);
    if (copyStatus_ && !callOk({"SET", key("status"), copyStatus_->json})) return false;
    std::string last = "0-0";
    for (std::size_t i = 0; i < all.size(); i += kBatch) {
        const std::size_t n = std::min(kBatch, all.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            const Entry& e = *all[i + k];
            if (!appendEntry(e.from, e.seq, e.kind, e.json)) return false;
        }
        for (std::size_t k = 0; k < n; ++k) {
            redisReply* r = cmd_.nextReply();
            if (!r) return false;
            if (RedisLink::isError(r)) {
                const std::string error = str(r);
                RedisLink::freeReply(r);
                judgeError(error);
                cmd_.fail(error);
                return false;
            }
            last = str(r);
            RedisLink::freeReply(r);
        }
    }
    if (replicas_ > 0) RedisLink::freeReply(call({"WAIT", "1", std::to_string(kWaitReplicaMs)}));
    const std::string epoch = randomId();
    if (!callOk({"SET", key("epoch"), epoch}) || !callOk({"SET", key("seeded"), epoch + " " + last}) ||
        !callOk({"DEL", key("seedlock")}))
        return false;
    epoch_ = epoch;
    seededId = last;
    log("[mars] re-seeded the session with " + std::to_string(copy_.size()) + " action(s)" +
        (copyStatus_ ? " and the status" : ""));
    return true;
}

bool RedisSession::publishVersions() {
    const nlohmann::json me{{"role", role_}, {"version", version_}, {"number", number_}};
    if (!callOk({"HSET", key("members"), clientId_, me.dump()})) return false;
    // Only the owner's connection may end the session for everyone.
    if (role_ == 0) {
        if (!callOk({"SET", key("owner"), clientId_})) return false;
        ownerClient_ = clientId_;
    } else {
        redisReply* owner = call({"GET", key("owner")});
        if (!owner) return false;
        ownerClient_ = str(owner);
        RedisLink::freeReply(owner);
    }
    redisReply* all = call({"HGETALL", key("members")});
    if (!all) return false;
    bool older = false, newerOwner = false;
    for (std::size_t i = 0; all->type == REDIS_REPLY_ARRAY && i + 1 < all->elements; i += 2) {
        if (str(all->element[i]) == clientId_) continue;
        try {
            const auto peer = nlohmann::json::parse(str(all->element[i + 1]));
            const int version = peer.value("version", 1);
            if (version < version_) older = true;
            if (peer.value("role", 1) == 0 && version > version_) newerOwner = true;
        } catch (...) {
        }
    }
    RedisLink::freeReply(all);
    if (older) postStatus(23);
    if (newerOwner) postStatus(24);
    return true;
}

std::optional<std::string> RedisSession::getStatus() {
    redisReply* reply = call({"GET", key("status")});
    if (!reply) return std::nullopt;
    std::optional<std::string> out;
    if (reply->type == REDIS_REPLY_STRING) out = str(reply);
    RedisLink::freeReply(reply);
    return out;
}

bool RedisSession::readRange(const std::string& start, const std::function<void(Entry&)>& each) {
    // Page by page: a long session never needs one giant reply.
    std::string from = start;
    const std::string count = std::to_string(kPage);
    for (;;) {
        redisReply* reply = call({"XRANGE", key("log"), from, "+", "COUNT", count});
        if (!reply) return false;
        std::string last;
        const std::size_t n = parseEntries(
            reply, &last, [&](std::string id, std::string f, std::string s, std::string k, std::string j) {
                Entry e{std::move(id), std::move(f), std::move(s), std::move(k), std::move(j)};
                each(e);
            });
        RedisLink::freeReply(reply);
        if (n < std::size_t(kPage)) return true;
        from = "(" + last;
    }
}

void RedisSession::absorb(const Entry& e) {
    lastId_ = e.id;
    if (e.kind == "updateWbStatus") {
        selectedPage_ = selectedPageOf(e.json);
        copyStatus_ = e;
    } else if (e.kind == "updateCanvasSize") {
        copySize_ = e;
    } else if (e.kind == "syncActionData") {
        copy_.push_back(e);
    } else if (e.kind == "changeScreenSource") {
        const std::string page = selectedPage_;
        copy_.erase(std::remove_if(copy_.begin(), copy_.end(),
                                   [&](const Entry& a) { return pageOf(a.json) == page; }),
                    copy_.end());
    }
}

bool RedisSession::deliverHistory(bool full, const std::string& scanFrom, const std::string& deliverAfter) {
    if (full && role_ != 0) {
        // Without a stored status the joiner would put every action on a page of its own that the
        // owner's first status then removes: ask the owner and wait a little.
        auto status = getStatus();
        if (!cmd_.ok()) return false;
        if (!status) {
            askedForStatus_ = true;
            if (!publish("requestStatus", "")) return false;
            const auto until = Clock::now() + std::chrono::milliseconds(kStatusWaitMs);
            while (Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (getStatus() || !cmd_.ok()) break;
            }
            if (!cmd_.ok()) return false;
        }
    }
    std::vector<std::string> actions;
    std::string size;
    bool screenChanged = false;
    uint64_t ownSeen = 0;
    const std::string start = full ? "-" : (scanFrom == "-" ? "-" : "(" + scanFrom);
    const bool ok = readRange(start, [&](Entry& e) {
        if (e.from == clientId_)
            ownSeen = std::max<uint64_t>(ownSeen, std::strtoull(e.seq.c_str(), nullptr, 10));
        if (!idAfter(e.id, deliverAfter)) return;  // applied before: only our own records matter
        absorb(e);
        if (e.from == clientId_) return;
        if (e.kind == "syncActionData") {
            actions.push_back(std::move(e.json));
        } else if (e.kind == "updateCanvasSize") {
            size = std::move(e.json);
        } else if (e.kind == "changeScreenSource") {
            // The screen change emptied the selected page: what was drawn on it before is gone.
            screenChanged = true;
            const std::string page = selectedPage_;
            actions.erase(std::remove_if(actions.begin(), actions.end(),
                                         [&](const std::string& a) { return pageOf(a) == page; }),
                          actions.end());
        }
    });
    if (!ok) return false;
    if (idAfter(deliverAfter, lastId_)) lastId_ = deliverAfter;
    // What the server already holds of ours is sent; the rest goes out after the increment.
    std::size_t dropped = 0;
    while (!pending_.empty() && pending_.front().seq <= ownSeen) {
        pending_.pop_front();
        ++dropped;
    }
    if (dropped)
        log("[mars] " + std::to_string(dropped) + " record(s) the server already had are not sent again");
    unackedFrom_.reset();

    // Read after the range: a status written meanwhile is in it or arrives live; never lost.
    const std::optional<std::string> status = getStatus();
    if (!cmd_.ok()) return false;

    if (!size.empty()) postEvent("updateCanvasSize", size);
    if (full && actions.empty() && !status) return true;  // nothing shared yet: keep the joiner's page
    if (!full && screenChanged) postEvent("changeScreenSource", "");

    std::vector<const char*> texts;
    texts.reserve(actions.size());
    for (const std::string& a : actions) texts.push_back(a.c_str());
    const MessageContentPair record{texts.data(), int64_t(texts.size()), status ? status->c_str() : nullptr,
                                    full ? 0 : 1};
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record))
        log("[mars] the board refused the history");
    return true;
}

bool RedisSession::armReader() {
    return reader_.send({"XREAD", "BLOCK", "0", "COUNT", "500", "STREAMS", key("log"), lastId_});
}

void RedisSession::onReaderReadable() {
    std::vector<redisReply*> replies;
    const bool ok = reader_.receive(replies);
    std::string error;
    for (redisReply* reply : replies) {
        // [[key, [entries]]], nil when a block ran out, or an error (the slot moved).
        if (reply->type == REDIS_REPLY_ARRAY) {
            for (std::size_t s = 0; s < reply->elements; ++s) {
                const redisReply* stream = reply->element[s];
                if (stream->type != REDIS_REPLY_ARRAY || stream->elements != 2) continue;
                parseEntries(stream->element[1], nullptr,
                             [&](std::string id, std::string from, std::string seq, std::string kind,
                                 std::string json) {
                                 Entry e{std::move(id), std::move(from), std::move(seq), std::move(kind),
                                         std::move(json)};
                                 absorb(e);
                                 if (e.from != clientId_) postEvent(e.kind, e.json);
                             });
            }
        } else if (reply->type == REDIS_REPLY_ERROR) {
            error = str(reply);
        }
        RedisLink::freeReply(reply);
    }
    if (!error.empty()) {
        noteMoved(error);
        connectionLost("the log reader: " + error);
        return;
    }
    if (!ok) {
        connectionLost(reader_.error());
        return;
    }
    if (!replies.empty() && !armReader()) connectionLost(reader_.error());
}

void RedisSession::onNoticeReadable() {
    std::vector<redisReply*> replies;
    const bool ok = notice_.receive(replies);
    bool closed = false, moved = false;
    for (redisReply* reply : replies) {
        const std::string type =
            reply->type == REDIS_REPLY_ARRAY && reply->elements >= 1 ? str(reply->element[0]) : "";
        if ((type == "message" || type == "smessage") && reply->elements == 3) {
            try {
                const auto notice = nlohmann::json::parse(str(reply->element[2]));
                const std::string from = notice.value("from", std::string());
                const std::string kind = notice.value("kind", std::string());
                if (from != clientId_) {
                    if (kind == "laserPen") {
                        postEvent("laserPen", notice.value("json", std::string()));
                    } else if (kind == "requestStatus" && role_ == 0) {
                        postStatus(47);
                    } else if (kind == "close" && role_ != 0) {
                        // The owner may have come back under a new connection since we looked.
                        if (from != ownerClient_) {
                            if (redisReply* o = call({"GET", key("owner")}, true)) {
                                ownerClient_ = str(o);
                                RedisLink::freeReply(o);
                            }
                        }
                        if (!from.empty() && from == ownerClient_)
                            closed = true;
                        else
                            log("[mars] close notice from client '" + from +
                                "', which is not the owner's connection: ignored");
                    }
                }
            } catch (...) {
                log("[mars] unreadable notice dropped");
            }
        } else if (type == "sunsubscribe") {
            // The server drops sharded subscribers when the slot leaves it.
            moved = true;
        }
        RedisLink::freeReply(reply);
    }
    if (closed) {
        // The owner closed the whiteboard: this participant's session is over.
        log("[mars] the owner closed the whiteboard");
        cmd_.run({"HDEL", key("members"), clientId_});
        dropLinks();
        state_ = State::ended;
        pending_.clear();
        written_ = 0;
        postStatus(99);
        return;
    }
    if (moved) {
        connectionLost("the notice channel left this node");
        return;
    }
    if (!ok) connectionLost(notice_.error());
}

bool RedisSession::appendEntry(const std::string& from, const std::string& seq, const std::string& kind,
                               const std::string& json) {
    return cmd_.append({"XADD", key("log"), "*", "from", from, "seq", seq, "kind", kind, "json", json});
}

bool RedisSession::flush() {
    // Pipelined in batches on the writer link; the replies are taken as they come.
    bool queued = false;
    while (written_ < pending_.size()) {
        if (written_ == 0 && !unackedFrom_) unackedFrom_ = lastId_;
        const std::size_t n = std::min(kBatch, pending_.size() - written_);
        InFlight batch;
        for (std::size_t k = 0; k < n; ++k) {
            const Outgoing& out = pending_[written_ + k];
            // The status key first: a joiner reads it after the log, so it never misses a newer status.
            if (out.kind == "updateWbStatus") {
                if (!writer_.append({"SET", key("status"), out.json})) return false;
                ++batch.replies;
            }
            if (!writer_.append({"XADD", key("log"), "*", "from", clientId_, "seq", std::to_string(out.seq),
                                 "kind", out.kind, "json", out.json}))
                return false;
            ++batch.replies;
        }
        written_ += n;
        batch.lastSeq = pending_[written_ - 1].seq;
        inFlight_.push_back(batch);
        queued = true;
    }
    return !queued || writer_.push();
}

bool RedisSession::takeReplies(RedisLink& link, bool (RedisSession::*take)(const redisReply*)) {
    std::vector<redisReply*> replies;
    const bool ok = link.receive(replies);
    bool good = true;
    for (redisReply* reply : replies) {
        if (good) good = (this->*take)(reply);
        RedisLink::freeReply(reply);
    }
    if (good && !ok) writerError_ = link.error();
    return good && ok;
}

bool RedisSession::takeWriterReply(const redisReply* reply) {
    if (inFlight_.empty()) return true;
    if (RedisLink::isError(reply)) {
        const std::string error = str(reply);
        noteMoved(error);
        judgeError(error);
        if (!refusal_.empty()) log("[mars] " + refusal_);
        writerError_ = "writing the log: " + error;
        return false;
    }
    InFlight& batch = inFlight_.front();
    if (--batch.replies > 0) return true;
    const uint64_t seq = batch.lastSeq;
    inFlight_.pop_front();
    if (replicas_ > 0) return askReplica(seq);
    acknowledge(seq);
    return true;
}

bool RedisSession::askReplica(uint64_t seq) {
    if (!acker_.append({"SET", key(("ack:" + clientId_).c_str()), std::to_string(seq), "EX",
                        std::to_string(kExpireSeconds)}) ||
        !acker_.append({"WAIT", "1", std::to_string(kWaitReplicaMs)}) || !acker_.push()) {
        writerError_ = acker_.error();
        return false;
    }
    acking_.push_back({2, seq});
    return true;
}

bool RedisSession::takeAckerReply(const redisReply* reply) {
    if (acking_.empty()) return true;
    if (RedisLink::isError(reply)) {
        writerError_ = "asking the replica: " + str(reply);
        judgeError(str(reply));
        return false;
    }
    InFlight& ask = acking_.front();
    if (--ask.replies > 0) return true;
    const uint64_t seq = ask.lastSeq;
    acking_.pop_front();
    if (!(reply->type == REDIS_REPLY_INTEGER && reply->integer >= 1)) {
        // No replica confirmed in time: keep the records and ask again, unless none is left.
        replicas_ = replicaCount();
        if (!cmd_.ok()) {
            writerError_ = cmd_.error();
            return false;
        }
        if (replicas_ > 0) return askReplica(seq);
    }
    acknowledge(seq);
    return true;
}

void RedisSession::acknowledge(uint64_t seq) {
    while (written_ > 0 && !pending_.empty() && pending_.front().seq <= seq) {
        pending_.pop_front();
        --written_;
    }
    if (written_ == 0) unackedFrom_.reset();
}

bool RedisSession::drainWriter(int timeoutMs) {
    // Before leaving: what is on its way is confirmed (or known not to be) before the links go.
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while ((!inFlight_.empty() || !acking_.empty()) && Clock::now() < until) {
        const bool fromWriter = !inFlight_.empty();
        RedisLink& link = fromWriter ? writer_ : acker_;
        redisReply* reply = link.nextReply();
        if (!reply) {
            writerError_ = link.error();
            return false;
        }
        const bool good = fromWriter ? takeWriterReply(reply) : takeAckerReply(reply);
        RedisLink::freeReply(reply);
        if (!good) return false;
    }
    return inFlight_.empty() && acking_.empty();
}

bool RedisSession::publish(const std::string& kind, const std::string& json) {
    const nlohmann::json notice{{"from", clientId_}, {"kind", kind}, {"json", json}};
    return callOk({cluster_ ? "SPUBLISH" : "PUBLISH", key("notice"), notice.dump()});
}

void RedisSession::send(const std::string& kind, const std::string& json) {
    if (state_ == State::ended) {
        log("[mars] session ended, " + kind + " dropped");
        return;
    }
    if (state_ != State::connected && pending_.size() >= kMaxOffline) {
        log("[mars] offline queue full, " + kind + " dropped");
        return;
    }
    pending_.push_back({kind, json, nextSeq_++});
    // A long burst goes out while it is being queued, not all at the end.
    if (state_ == State::connected && pending_.size() - written_ >= kBatch && !flush())
        connectionLost(writer_.error());
}

void RedisSession::sendLaser(const std::string& json) {
    // Laser samples are only worth something now.
    if (state_ == State::connected && !publish("laserPen", json)) connectionLost(cmd_.error());
}

void RedisSession::leave() {
    if (state_ != State::connected) return;
    if (!flush() || !drainWriter(kLinkTimeoutMs)) {
        connectionLost(writerError_.empty() ? writer_.error() : writerError_);
        return;
    }
    if (!callOk({"HDEL", key("members"), clientId_})) connectionLost(cmd_.error());
}

void RedisSession::close() {
    if (state_ != State::connected) return;
    if (!flush() || !drainWriter(kLinkTimeoutMs)) {
        connectionLost(writerError_.empty() ? writer_.error() : writerError_);
        return;
    }
    if (!publish("close", "") || !callOk({"HDEL", key("members"), clientId_})) {
        connectionLost(cmd_.error());
        return;
    }
    for (const char* k : {"log", "status", "members", "owner", "epoch", "seeded"})
        RedisLink::freeReply(call({"EXPIRE", key(k), std::to_string(kExpireSeconds)}, true));
}

void RedisSession::end() {
    if (state_ == State::idle || state_ == State::ended) {
        state_ = State::ended;
        return;
    }
    if (state_ == State::connected && !pending_.empty() && (!flush() || !drainWriter(kLinkTimeoutMs)))
        connectionLost(writerError_.empty() ? writer_.error() : writerError_);
    if (!pending_.empty())
        log("[mars] " + std::to_string(pending_.size()) + " record(s) not sent before the end");
    dropLinks();
    state_ = State::ended;
    joined_ = false;
    askedForStatus_ = false;
    lastId_ = "0-0";
    pending_.clear();
    written_ = 0;
    unackedFrom_.reset();
    epoch_.clear();
    copy_.clear();
    copyStatus_.reset();
    copySize_.reset();
    postStatus(99);
}

void RedisSession::networkChanged() {
    if (state_ == State::connected)
        connectionLost("network changed");
    else if (state_ == State::disconnected)
        nextAttempt_ = Clock::now();
}

void RedisSession::ensureConnected() {
    if (state_ == State::disconnected) nextAttempt_ = Clock::now();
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
