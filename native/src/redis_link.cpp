#include "redis_link.h"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Writing to a link the server has closed raises SIGPIPE, whose default action ends the whole
// process, the board's window with it. The signal is held back on this thread while we write; a
// write that failed may have raised it, and then it is taken here so it never reaches anyone.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // One already waiting belongs to someone else: leave it be.
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    ~PipeSignalHeld() {
        if (!held_) return;
        if (failed_ && !wasPending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    void writeFailed() { failed_ = true; }

private:
    sigset_t pipe_{}, old_{};
    bool wasPending_ = false, held_ = false, failed_ = false;
};

RedisLink::Waker g_waker;
std::optional<RedisClock::time_point> g_limit;

std::string seconds(int ms) {
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

bool pong(const RedisReply& reply) {
    if (reply.isStatus("PONG")) return true;
    // A subscriber's link answers with ["pong", ""].
    return reply.isArray() && reply.size() >= 1 && RedisReply::bulkOf(reply.at(0)) == "pong";
}

// What a subscribed link receives without asking: messages, and the server dropping the subscription.
bool isPush(const RedisReply& reply) {
    if (!reply.isArray() || reply.size() != 3) return false;
    const auto kind = RedisReply::bulkOf(reply.at(0));
    return kind &&
           (*kind == "message" || *kind == "smessage" || *kind == "sunsubscribe" || *kind == "unsubscribe");
}

}  // namespace

void RedisLink::setWaker(Waker waker) { g_waker = std::move(waker); }
void RedisLink::setLimit(std::optional<RedisClock::time_point> limit) { g_limit = limit; }
std::optional<RedisClock::time_point> RedisLink::limit() { return g_limit; }

RedisLink::~RedisLink() { close(); }

RedisClock::time_point RedisLink::deadlineIn(int ms) const {
    const auto at = RedisClock::now() + std::chrono::milliseconds(ms);
    return g_limit ? std::min(at, *g_limit) : at;
}

RedisLink::Login RedisLink::connect(const RedisEndpoint& at, const std::string& name,
                                    RedisClock::time_point deadline) {
    close();
    error_.clear();
    at_ = at;
    if (g_limit) deadline = std::min(deadline, *g_limit);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RedisClock::now());
    const long ms = std::max<long>(1, long(left.count()));
    if (urgent()) {
        fail("given up: the session is ending");
        return Login::failed;
    }
    // The connection is made without blocking, so that the session's end cuts it short too (a
    // partitioned node drops the handshake and would hold a blocking connect its whole time).
    ctx_ = redisConnectNonBlock(at.host.c_str(), at.port);
    if (!ctx_) {
        fail("out of memory");
        return Login::failed;
    }
    if (ctx_->err) {
        fail("connect to " + at.address() + " failed: " + ctx_->errstr);
        return Login::failed;
    }
    if (!wait(POLLOUT, deadline, int(ms))) {
        error_ = "connect to " + at.address() + " failed: " +
                 (urgent() ? std::string("given up, the session is ending") : "no answer in time");
        return Login::failed;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(ctx_->fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
        fail("connect to " + at.address() + " failed: " + std::strerror(soError ? soError : errno));
        return Login::failed;
    }
    ctx_->flags |= REDIS_CONNECTED;
    heard_ = RedisClock::now();
    const int budget = int(std::max<long>(
        1,
        long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RedisClock::now()).count())));
    auto refusedBy = [](const RedisReply& r) {
        return r.isError() && classifyError(r.error()) == RedisFailure::refused;
    };
    // A user without a password logs in with an empty one (a "nopass" user).
    if (!at.password.empty() || !at.user.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!at.user.empty()) auth.push_back(at.user);
        auth.push_back(at.password);
        auto reply = command(auth, budget);
        if (!reply) return Login::failed;
        if (reply->isError()) {
            fail(reply->error());
            return Login::refused;
        }
        if (!reply->isStatus("OK")) {
            fail("the server answered AUTH with " + reply->describe());
            return Login::failed;
        }
    }
    auto reply = command({"CLIENT", "SETNAME", name}, budget);
    if (!reply) return Login::failed;
    if (reply->isStatus("OK")) return Login::ok;
    // A server that wants credentials we did not give (or a user it disabled).
    const bool refused = refusedBy(*reply);
    fail(reply->isError() ? reply->error() : "the server answered CLIENT SETNAME with " + reply->describe());
    return refused ? Login::refused : Login::failed;
}

void RedisLink::close() {
    // A link given up while it owed replies (or never finished) closes abortively: the kernel drops
    // what it still holds for the server instead of retransmitting it, perhaps long after the heal
    // of a partition, when the records it carries went again on a new link.
    if (ctx_ && ctx_->fd >= 0 && (broken_ || unsent_ || !tags_.empty())) {
        const linger abort{1, 0};
        (void)setsockopt(ctx_->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    broken_ = false;
    unsent_ = false;
    tags_.clear();
    gauge_.reset();
}

int RedisLink::fd() const { return ctx_ ? ctx_->fd : -1; }

void RedisLink::fail(const std::string& what) {
    if (broken_) return;  // the first reason is the one that counts
    broken_ = true;
    error_ = what;
}

std::chrono::milliseconds RedisLink::silence(RedisClock::time_point now) const {
    if (tags_.empty()) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - dueSince_);
}

bool RedisLink::urgent() { return g_waker.urgent && g_waker.urgent(); }

bool RedisLink::wait(short events, RedisClock::time_point deadline, int ms) {
    for (;;) {
        // Asked before every wait, not only when the pipe wakes us: an earlier wait (another node's,
        // another link's) may have emptied the pipe, and the end must not wait out each one's time.
        if (urgent()) {
            fail("given up: the session is ending");
            return false;
        }
        const auto now = RedisClock::now();
        if (now >= deadline) {
            fail("the server " + at_.address() + " did not answer for " + seconds(ms));
            return false;
        }
        const auto wakeAt = g_waker.tick ? std::min(deadline, g_waker.tick(now)) : deadline;
        pollfd fds[2] = {{ctx_->fd, events, 0}, {g_waker.fd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count();
        const int n = ::poll(fds, g_waker.fd >= 0 ? 2 : 1, int(std::clamp<int64_t>(left, 1, 1000)));
        if (n < 0 && errno != EINTR) {
            fail(std::string("waiting for the server failed: ") + std::strerror(errno));
            return false;
        }
        if (n > 0 && fds[1].revents) {
            char buf[256];
            while (::read(g_waker.fd, buf, sizeof buf) > 0) {
            }
            if (g_waker.urgent && g_waker.urgent()) {
                fail("given up: the session is ending");
                return false;
            }
        }
        if (n > 0 && fds[0].revents) return true;
    }
}

bool RedisLink::flush(RedisClock::time_point deadline, int ms) {
    PipeSignalHeld held;
    int done = 0;
    for (;;) {
        if (redisBufferWrite(ctx_, &done) != REDIS_OK) {
            held.writeFailed();
            fail("the link to " + at_.address() + " broke: " + ctx_->errstr);
            return false;
        }
        if (done) break;
        if (!wait(POLLOUT, deadline, ms)) return false;
    }
    unsent_ = false;
    return true;
}

bool RedisLink::readSome() {
    char buf[65536];
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::read(ctx_->fd, buf, sizeof buf);
        if (n > 0) {
            if (!gauge_.feed(buf, std::size_t(n))) {
                fail("the server " + at_.address() + " sent a reply larger than " +
                     std::to_string(kReplyCap >> 20) + " MiB");
                return false;
            }
            if (redisReaderFeed(ctx_->reader, buf, std::size_t(n)) != REDIS_OK) {
                fail("unreadable reply from " + at_.address());
                return false;
            }
            if (std::size_t(n) < sizeof buf) return true;
            continue;
        }
        if (n == 0) {
            fail("the server " + at_.address() + " closed the link");
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        fail("the link to " + at_.address() + " broke: " + std::strerror(errno));
        return false;
    }
    return true;
}

bool RedisLink::extract(std::vector<std::pair<int, RedisReply>>& out) {
    for (;;) {
        void* raw = nullptr;
        if (redisReaderGetReply(ctx_->reader, &raw) != REDIS_OK) {
            fail("unreadable reply from " + at_.address() + ": " + ctx_->reader->errstr);
            return false;
        }
        if (!raw) return true;
        heard_ = RedisClock::now();
        RedisReply reply(static_cast<redisReply*>(raw));
        int tag = kPush;
        if (pushes_ && isPush(reply)) {
            // A subscriber's messages come between the replies to its commands.
        } else if (!tags_.empty()) {
            tag = tags_.front();
            tags_.pop_front();
            dueSince_ = RedisClock::now();
        } else if (!pushes_) {
            fail("the server " + at_.address() + " sent a reply nobody asked for: " + reply.describe());
            return false;
        }
        if (tag == -1) {
            if (!pong(reply)) {
                fail("the server " + at_.address() + " answered PING with " + reply.describe());
                return false;
            }
            continue;
        }
        out.emplace_back(tag, std::move(reply));
    }
}

std::optional<RedisReply> RedisLink::command(const std::vector<std::string>& args, int ms) {
    if (!ok()) return std::nullopt;
    const auto deadline = deadlineIn(ms);
    std::vector<std::pair<int, RedisReply>> got;
    // What an earlier keep-alive left due comes first; anything else the server sent unasked is its fault.
    if (!readSome() || !extract(got)) return std::nullopt;
    while (!tags_.empty()) {
        if (tags_.front() != -1) {
            fail("a reply out of step on " + at_.address());
            return std::nullopt;
        }
        if (!wait(POLLIN, deadline, ms) || !readSome() || !extract(got)) return std::nullopt;
    }
    if (!got.empty() || ctx_->reader->pos < ctx_->reader->len) {
        fail("the server " + at_.address() + " sent a reply nobody asked for");
        return std::nullopt;
    }
    if (!append(args, 0) || !flush(deadline, ms)) return std::nullopt;
    for (;;) {
        if (!extract(got)) return std::nullopt;
        if (!got.empty()) {
            if (got.size() > 1 || !tags_.empty() || ctx_->reader->pos < ctx_->reader->len) {
                fail("the server " + at_.address() + " sent a reply nobody asked for");
                return std::nullopt;
            }
            return std::move(got.front().second);
        }
        if (!wait(POLLIN, deadline, ms) || !readSome()) return std::nullopt;
    }
}

bool RedisLink::append(const std::vector<std::string>& args, int tag) {
    if (!ok()) return false;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    argv.reserve(args.size());
    lens.reserve(args.size());
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    if (redisAppendCommandArgv(ctx_, int(argv.size()), argv.data(), lens.data()) != REDIS_OK) {
        fail(ctx_->errstr);
        return false;
    }
    if (tags_.empty()) dueSince_ = RedisClock::now();
    tags_.push_back(tag);
    unsent_ = true;
    return true;
}

bool RedisLink::push(int ms) { return ok() && (!unsent_ || flush(deadlineIn(ms), ms)); }

bool RedisLink::collect(std::vector<std::pair<int, RedisReply>>& out, std::size_t n, int ms) {
    if (!ok()) return false;
    const auto deadline = deadlineIn(ms);
    if (unsent_ && !flush(deadline, ms)) return false;
    for (;;) {
        if (!extract(out)) return false;
        if (out.size() >= n) return true;
        if (!wait(POLLIN, deadline, ms) || !readSome()) return false;
    }
}

bool RedisLink::ping(RedisClock::time_point quietSince) {
    const bool idle = tags_.empty();
    if (!append({"PING"}, -1)) return false;
    if (idle) dueSince_ = quietSince;
    return push();
}

bool RedisLink::receive(std::vector<std::pair<int, RedisReply>>& out) {
    if (!ok()) return false;
    return readSome() && extract(out);
}
