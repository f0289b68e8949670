#include "redis_link.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

RedisLink::~RedisLink() { close(); }

bool RedisLink::connect(const std::string& host, int port, const std::string& name, int timeoutMs) {
    close();
    error_.clear();
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ctx_ = redisConnectWithTimeout(host.c_str(), port, tv);
    broken_ = false;
    if (!ctx_) {
        error_ = "out of memory";
        return false;
    }
    if (ctx_->err) {
        fail(ctx_->errstr);
        return false;
    }
    // A hung server must look like a lost one, not block the worker for ever.
    redisSetTimeout(ctx_, tv);
    return run({"CLIENT", "SETNAME", name});
}

void RedisLink::close() {
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    broken_ = false;
}

int RedisLink::fd() const { return ctx_ ? ctx_->fd : -1; }

void RedisLink::fail(const std::string& what) {
    broken_ = true;
    error_ = what;
}

redisReply* RedisLink::command(const std::vector<std::string>& args) {
    if (!ok()) return nullptr;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(redisCommandArgv(ctx_, int(argv.size()), argv.data(), lens.data()));
    if (!reply) {
        fail(ctx_->errstr);
        return nullptr;
    }
    if (reply->type == REDIS_REPLY_ERROR) {
        fail(std::string(reply->str, reply->len));
        freeReplyObject(reply);
        return nullptr;
    }
    return reply;
}

bool RedisLink::run(const std::vector<std::string>& args) {
    redisReply* reply = command(args);
    if (!reply) return false;
    freeReplyObject(reply);
    return true;
}

bool RedisLink::send(const std::vector<std::string>& args) {
    if (!ok()) return false;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    if (redisAppendCommandArgv(ctx_, int(argv.size()), argv.data(), lens.data()) != REDIS_OK) {
        fail(ctx_->errstr);
        return false;
    }
    int done = 0;
    while (!done) {
        if (redisBufferWrite(ctx_, &done) != REDIS_OK) {
            fail(ctx_->errstr);
            return false;
        }
    }
    return true;
}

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
