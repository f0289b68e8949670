#pragma once

#include <string>
#include <vector>

#include "redis_reply.h"

// The session's channel for what is not stored (laser samples, status requests, the owner's
// close): sharded pub/sub on a Redis 7 cluster, so the notices stay on the session's shard; plain
// pub/sub elsewhere (an older cluster broadcasts it to every node).
class NoticeChannel {
public:
    struct Push {
        enum class Kind {
            notice,      // from, kind, json
            subscribed,  // the server confirmed the subscription
            left,        // the server dropped the subscription (the slot left the node)
            unreadable,  // a message whose text is not a notice: dropped
            fault,       // not what a subscribed link receives
        } kind = Kind::fault;
        std::string from, notice, json;
    };

    static std::vector<std::string> subscribe(bool sharded, const std::string& channel);
    static std::vector<std::string> publish(bool sharded, const std::string& channel, const std::string& from,
                                            const std::string& kind, const std::string& json);
    static Push read(const RedisReply& reply);
};
