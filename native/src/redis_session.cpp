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

constexpr std::size_t kMaxPending = 10000;
constexpr const char* kStreamCap = "200000";
constexpr int kLinkTimeoutMs = 3000;
constexpr int kStatusWaitMs = 2000;
constexpr int kExpireSeconds = 86400;

std::string randomId() {
    std::random_device device;
    std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^
                        uint64_t(Clock::now().time_since_epoch().count()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}

std::string str(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
    return std::string(r->str, r->len);
}

// Client names may not hold spaces; keep them readable for CLIENT LIST.
std::string nameSafe(const std::string& s) {
    std::string out;
    for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out.empty() ? "anon" : out.substr(0, 32);
}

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

void parseEntries(const redisReply* list, std::vector<std::string>* ids,
                  const std::function<void(std::string id, std::string from, std::string kind, std::string json)>&
                      each) {
    if (!list || list->type != REDIS_REPLY_ARRAY) return;
    for (std::size_t i = 0; i < list->elements; ++i) {
        const redisReply* entry = list->element[i];
        if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) continue;
        const std::string id = str(entry->element[0]);
        const redisReply* fields = entry->element[1];
        std::string from, kind, json;
        if (fields->type == REDIS_REPLY_ARRAY) {
            for (std::size_t f = 0; f + 1 < fields->elements; f += 2) {
                const std::string name = str(fields->element[f]);
                const std::string value = str(fields->element[f + 1]);
                if (name == "from") from = value;
                else if (name == "kind") kind = value;
                else if (name == "json") json = value;
            }
        }
        if (ids) ids->push_back(id);
        each(id, from, kind, json);
    }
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
        int timeout = 1000;
        if (state_ == State::disconnected) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextAttempt_ - Clock::now());
            timeout = int(std::clamp<int64_t>(wait.count(), 0, 1000));
        }
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (state_ == State::connected) {
            fds[1].fd = reader_.fd();
            fds[2].fd = notice_.fd();
        }
        ::poll(fds, 3, timeout);
        if (fds[0].revents) {
            char buf[256];
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        if (state_ == State::connected && fds[1].revents) onReaderReadable();
        if (state_ == State::connected && fds[2].revents) onNoticeReadable();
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

void RedisSession::setInfo(std::string nick, std::string number, int32_t role, std::string sessionId,
                           std::string owner, std::string host) {
    nick_ = std::move(nick);
    number_ = std::move(number);
    role_ = role;
    sessionId_ = std::move(sessionId);
    owner_ = std::move(owner);
    // "host", "host:port", "[v6]:port", optionally behind "redis://".
    if (host.rfind("redis://", 0) == 0) host = host.substr(8);
    redisPort_ = 6379;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':') redisPort_ = std::atoi(host.c_str() + close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        const auto colon = host.find(':');
        redisPort_ = std::atoi(host.c_str() + colon + 1);
        host = host.substr(0, colon);
    }
    if (redisPort_ <= 0 || redisPort_ > 65535) redisPort_ = 6379;
    host_ = host;
}

void RedisSession::setMoreInfo(int32_t, int32_t) {}

void RedisSession::start() {
    if (state_ == State::connected || state_ == State::disconnected) return;
    if (host_.empty()) {
        // No server given: the board works on its own.
        log("[mars] no server host, the session stays local");
        return;
    }
    state_ = State::disconnected;
    failedAttempts_ = 0;
    lostPosted_ = false;
    postStatus(0);
    postStatus(1);
    nextAttempt_ = Clock::now();
}

void RedisSession::attempt() {
    if (connectAll()) {
        state_ = State::connected;
        lastPing_ = Clock::now();
        failedAttempts_ = 0;
        lostPosted_ = false;
        postStatus(2);
        const bool first = !joined_;
        if (!publishVersions() || !deliverHistory(first) || !armReader()) {
            connectionLost(cmd_.error());
            return;
        }
        // Records made while away go out after the increment, so peers see them in that order.
        while (!pending_.empty()) {
            if (!write(pending_.front())) {
                connectionLost(cmd_.error());
                return;
            }
            pending_.pop_front();
        }
        joined_ = true;
        postStatus(7);
        // A joining participant needs the owner's canvas size (and status, if none is stored).
        if (first && role_ != 0 && !askedForStatus_) publish("requestStatus", "");
        return;
    }
    dropLinks();
    ++failedAttempts_;
    if (!lostPosted_) {
        postStatus(3);
        lostPosted_ = true;
    }
    if (failedAttempts_ == 3) postStatus(4);
    scheduleRetry();
}

void RedisSession::scheduleRetry() {
    // 0.5 s, 1 s, 2 s, 4 s, then every 5 s.
    const int delay = std::min(5000, 500 << std::min(failedAttempts_, 4));
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(delay);
}

bool RedisSession::connectAll() {
    const std::string base = "wb-" + nameSafe(number_) + "-" + clientId_.substr(0, 8);
    if (!cmd_.connect(host_, redisPort_, base + "-cmd", kLinkTimeoutMs) ||
        !reader_.connect(host_, redisPort_, base + "-read", kLinkTimeoutMs) ||
        !notice_.connect(host_, redisPort_, base + "-notice", kLinkTimeoutMs)) {
        log("[mars] connect to " + host_ + ":" + std::to_string(redisPort_) + " failed: " + cmd_.error() +
            reader_.error() + notice_.error());
        return false;
    }
    return notice_.run({"SUBSCRIBE", key("notice")});
}

void RedisSession::dropLinks() {
    cmd_.close();
    reader_.close();
    notice_.close();
}

void RedisSession::connectionLost(const std::string& why) {
    if (state_ != State::connected) return;
    log("[mars] connection lost: " + why);
    dropLinks();
    state_ = State::disconnected;
    postStatus(3);
    lostPosted_ = true;
    failedAttempts_ = 0;
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(500);
}

bool RedisSession::publishVersions() {
    const nlohmann::json me{{"role", role_}, {"version", version_}, {"number", number_}};
    if (!cmd_.run({"HSET", key("members"), clientId_, me.dump()})) return false;
    redisReply* all = cmd_.command({"HGETALL", key("members")});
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
    redisReply* reply = cmd_.command({"GET", key("status")});
    if (!reply) return std::nullopt;
    std::optional<std::string> out;
    if (reply->type == REDIS_REPLY_STRING) out = str(reply);
    RedisLink::freeReply(reply);
    return out;
}

bool RedisSession::readRange(const std::string& start, std::vector<Entry>& out) {
    std::string from = start;
    for (;;) {
        redisReply* reply = cmd_.command({"XRANGE", key("log"), from, "+", "COUNT", "1000"});
        if (!reply) return false;
        std::vector<std::string> ids;
        parseEntries(reply, &ids, [&](std::string id, std::string f, std::string k, std::string j) {
            out.push_back({std::move(id), std::move(f), std::move(k), std::move(j)});
        });
        RedisLink::freeReply(reply);
        if (ids.size() < 1000) return true;
        from = "(" + ids.back();
    }
}

bool RedisSession::deliverHistory(bool full) {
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
    std::vector<Entry> entries;
    if (!readRange(full ? "-" : "(" + lastId_, entries)) return false;
    // Read after the range: a status written meanwhile is in it or arrives live; never lost.
    const std::optional<std::string> status = getStatus();
    if (!cmd_.ok()) return false;

    std::vector<std::string> actions;
    std::string size;
    bool screenChanged = false;
    for (Entry& e : entries) {
        lastId_ = e.id;
        if (e.kind == "updateWbStatus") selectedPage_ = selectedPageOf(e.json);
        if (e.from == clientId_) continue;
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
    }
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
    for (redisReply* reply : replies) {
        // [[key, [entries]]], or nil when a block ran out.
        if (reply->type == REDIS_REPLY_ARRAY) {
            for (std::size_t s = 0; s < reply->elements; ++s) {
                const redisReply* stream = reply->element[s];
                if (stream->type != REDIS_REPLY_ARRAY || stream->elements != 2) continue;
                parseEntries(stream->element[1], nullptr, [&](std::string id, std::string from, std::string kind,
                                                              std::string json) {
                    lastId_ = id;
                    if (kind == "updateWbStatus") selectedPage_ = selectedPageOf(json);
                    if (from != clientId_) postEvent(kind, json);
                });
            }
        }
        RedisLink::freeReply(reply);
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
    bool closed = false;
    for (redisReply* reply : replies) {
        if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 && str(reply->element[0]) == "message") {
            try {
                const auto notice = nlohmann::json::parse(str(reply->element[2]));
                const std::string from = notice.value("from", std::string());
                const std::string kind = notice.value("kind", std::string());
                if (from != clientId_) {
                    if (kind == "laserPen") postEvent("laserPen", notice.value("json", std::string()));
                    else if (kind == "requestStatus" && role_ == 0) postStatus(47);
                    else if (kind == "close" && role_ != 0) closed = true;
                }
            } catch (...) {
                log("[mars] unreadable notice dropped");
            }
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
        postStatus(99);
        return;
    }
    if (!ok) connectionLost(notice_.error());
}

bool RedisSession::write(const Outgoing& out) {
    // The status key first: a joiner reads it after the log, so it never misses a newer status.
    if (out.kind == "updateWbStatus" && !cmd_.run({"SET", key("status"), out.json})) return false;
    return cmd_.run({"XADD", key("log"), "MAXLEN", "~", kStreamCap, "*", "from", clientId_, "kind", out.kind,
                     "json", out.json});
}

bool RedisSession::publish(const std::string& kind, const std::string& json) {
    const nlohmann::json notice{{"from", clientId_}, {"kind", kind}, {"json", json}};
    return cmd_.run({"PUBLISH", key("notice"), notice.dump()});
}

void RedisSession::send(const std::string& kind, const std::string& json) {
    if (state_ == State::ended) {
        log("[mars] session ended, " + kind + " dropped");
        return;
    }
    if (state_ == State::connected) {
        if (write({kind, json})) return;
        connectionLost(cmd_.error());
    }
    if (pending_.size() >= kMaxPending) {
        log("[mars] offline queue full, " + kind + " dropped");
        return;
    }
    pending_.push_back({kind, json});
}

void RedisSession::sendLaser(const std::string& json) {
    // Laser samples are only worth something now.
    if (state_ == State::connected && !publish("laserPen", json)) connectionLost(cmd_.error());
}

void RedisSession::leave() {
    if (state_ == State::connected && !cmd_.run({"HDEL", key("members"), clientId_})) connectionLost(cmd_.error());
}

void RedisSession::close() {
    if (state_ != State::connected) return;
    if (!publish("close", "") || !cmd_.run({"HDEL", key("members"), clientId_})) {
        connectionLost(cmd_.error());
        return;
    }
    for (const char* k : {"log", "status", "members"}) cmd_.run({"EXPIRE", key(k), std::to_string(kExpireSeconds)});
}

void RedisSession::end() {
    if (state_ == State::idle || state_ == State::ended) {
        state_ = State::ended;
        return;
    }
    if (!pending_.empty()) log("[mars] " + std::to_string(pending_.size()) + " record(s) not sent before the end");
    dropLinks();
    state_ = State::ended;
    joined_ = false;
    askedForStatus_ = false;
    lastId_ = "0-0";
    pending_.clear();
    postStatus(99);
}

void RedisSession::networkChanged() {
    if (state_ == State::connected) connectionLost("network changed");
    else if (state_ == State::disconnected) nextAttempt_ = Clock::now();
}

void RedisSession::ensureConnected() {
    if (state_ == State::disconnected) nextAttempt_ = Clock::now();
}

void RedisSession::postStatus(int64_t code) {
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_status(port_, code)) log("[mars] the board refused status " + std::to_string(code));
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
