#pragma once

// Replies made from their wire text, for the rooms that judge replies without a server.
#if __has_include("redis_reply.h")
#include <hiredis/hiredis.h>

#include <string>

#include "redis_reply.h"

namespace nativetest {

inline RedisReply resp(const std::string& wire) {
    redisReader* reader = redisReaderCreate();
    redisReaderFeed(reader, wire.data(), wire.size());
    void* reply = nullptr;
    if (redisReaderGetReply(reader, &reply) != REDIS_OK) reply = nullptr;
    redisReaderFree(reader);
    return RedisReply(static_cast<redisReply*>(reply));
}

// The wire text of a bulk string, and of a log entry as XRANGE and XREAD carry it.
inline std::string bulk(const std::string& s) { return "$" + std::to_string(s.size()) + "\r\n" + s + "\r\n"; }

inline std::string entry(const std::string& id, const std::string& from, const std::string& seq,
                         const std::string& kind, const std::string& json) {
    return "*2\r\n" + bulk(id) + "*8\r\n" + bulk("from") + bulk(from) + bulk("seq") + bulk(seq) +
           bulk("kind") + bulk(kind) + bulk("json") + bulk(json);
}

}  // namespace nativetest
#endif
