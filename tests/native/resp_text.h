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

}  // namespace nativetest
#endif
