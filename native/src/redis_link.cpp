#include "redis_link.h"

#include <hiredis/hiredis.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>

#include <cstdlib>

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

}  // namespace

std::optional<RedisRedirect> RedisRedirect::parse(const std::string& error) {
    RedisRedirect out;
    std::string rest;
    if (error.rfind("MOVED ", 0) == 0)
        rest = error.substr(6);
    else if (error.rfind("ASK ", 0) == 0) {
        out.ask = true;
        rest = error.substr(4);
    } else {
        return std::nullopt;
    }
    // "<slot> <host>:<port>"; the host may be empty (the node we asked) or an IPv6 address.
    const auto space = rest.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string address = rest.substr(space + 1);
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    out.host = address.substr(0, colon);
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    out.port = std::atoi(address.c_str() + colon + 1);
    if (out.port <= 0 || out.port > 65535) return std::nullopt;
    return out;
}

RedisLink::~RedisLink() { close(); }

RedisLink::Login RedisLink::connect(const RedisEndpoint& at, const std::string& name, int timeoutMs) {
    close();
    error_.clear();
    replyError_.clear();
    at_ = at;
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ctx_ = redisConnectWithTimeout(at.host.c_str(), at.port, tv);
    broken_ = false;
    if (!ctx_) {
        error_ = "out of memory";
        return Login::failed;
    }
    if (ctx_->err) {
        fail(ctx_->errstr);
        return Login::failed;
    }
    // A hung server must look like a lost one, not block the worker for ever.
    redisSetTimeout(ctx_, tv);
    // A user without a password logs in with an empty one (a "nopass" user).
    if (!at.password.empty() || !at.user.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!at.user.empty()) auth.push_back(at.user);
        auth.push_back(at.password);
        redisReply* reply = command(auth);
        if (!reply) {
            if (!ok()) return Login::failed;
            fail(replyError_);
            return Login::refused;
        }
        freeReply(reply);
    }
    redisReply* reply = command({"CLIENT", "SETNAME", name});
    if (reply) {
        freeReply(reply);
        return Login::ok;
    }
    if (!ok()) return Login::failed;
    // A server that wants credentials we did not give (or a user it disabled).
    const bool refused = replyError_.rfind("NOAUTH", 0) == 0 || replyError_.rfind("WRONGPASS", 0) == 0 ||
                         replyError_.rfind("NOPERM", 0) == 0;
    fail(replyError_);
    return refused ? Login::refused : Login::failed;
}

void RedisLink::close() {
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    broken_ = false;
    unsent_ = false;
}

int RedisLink::fd() const { return ctx_ ? ctx_->fd : -1; }

void RedisLink::fail(const std::string& what) {
    broken_ = true;
    error_ = what;
}

bool RedisLink::isError(const redisReply* reply) { return reply && reply->type == REDIS_REPLY_ERROR; }

std::string RedisLink::text(const redisReply* r) {
    if (!r ||
        (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS && r->type != REDIS_REPLY_ERROR))
        return {};
    return std::string(r->str, r->len);
}

redisReply* RedisLink::command(const std::vector<std::string>& args) {
    replyError_.clear();
    if (!append(args) || !flush()) return nullptr;
    redisReply* reply = nextReply();
    if (reply && reply->type == REDIS_REPLY_ERROR) {
        replyError_ = text(reply);
        freeReplyObject(reply);
        return nullptr;
    }
    return reply;
}

bool RedisLink::run(const std::vector<std::string>& args) {
    redisReply* reply = command(args);
    if (!reply) {
        if (ok()) fail(replyError_);
        return false;
    }
    freeReplyObject(reply);
    return true;
}

bool RedisLink::append(const std::vector<std::string>& args) {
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
    unsent_ = true;
    return true;
}

bool RedisLink::flush() {
    PipeSignalHeld held;
    int done = 0;
    while (!done) {
        if (redisBufferWrite(ctx_, &done) != REDIS_OK) {
            held.writeFailed();
            fail(ctx_->errstr);
            return false;
        }
    }
    unsent_ = false;
    return true;
}

redisReply* RedisLink::nextReply() {
    if (!ok()) return nullptr;
    // hiredis would write what is queued itself, outside the signal guard.
    if (unsent_ && !flush()) return nullptr;
    void* reply = nullptr;
    if (redisGetReply(ctx_, &reply) != REDIS_OK || !reply) {
        fail(ctx_->errstr[0] ? ctx_->errstr : "no reply");
        return nullptr;
    }
    return static_cast<redisReply*>(reply);
}

bool RedisLink::send(const std::vector<std::string>& args) { return append(args) && flush(); }

bool RedisLink::receive(std::vector<redisReply*>& out) {
    if (!ok()) return false;
    if (redisBufferRead(ctx_) != REDIS_OK) {
        fail(ctx_->errstr);
        return false;
    }
    for (;;) {
        void* reply = nullptr;
        if (redisGetReplyFromReader(ctx_, &reply) != REDIS_OK) {
            fail(ctx_->errstr);
            return false;
        }
        if (!reply) return true;
        out.push_back(static_cast<redisReply*>(reply));
    }
}

void RedisLink::freeReply(redisReply* reply) {
    if (reply) freeReplyObject(reply);
}
