/*
 * Turns notices into pub/sub commands and turns what a subscribed link receives back into a Push.
 * The sharded flag picks the command pair, and publisher and subscribers have to agree on it.
 * Reading starts from a fault and improves the kind only as the reply proves its shape.
 */
#include "notice_channel.h"

#include <hiredis/hiredis.h>

#include <nlohmann/json.hpp>

std::vector<std::string> NoticeChannel::subscribe(bool sharded, const std::string& channel) {
    return {sharded ? "SSUBSCRIBE" : "SUBSCRIBE", channel};
}

std::vector<std::string> NoticeChannel::publish(bool sharded, const std::string& channel,
                                                const std::string& from, const std::string& kind,
                                                const std::string& json) {
    // The payload travels as a JSON string inside the notice, so it is escaped here and comes back
    // as the same text without being parsed.
    const nlohmann::json notice{{"from", from}, {"kind", kind}, {"json", json}};
    return {sharded ? "SPUBLISH" : "PUBLISH", channel, notice.dump()};
}

NoticeChannel::Push NoticeChannel::read(const RedisReply& reply) {
    Push out;
    if (!reply.isArray() || reply.size() != 3) return out;
    const auto type = RedisReply::bulkOf(reply.at(0));
    if (!type || !RedisReply::bulkOf(reply.at(1))) return out;
    if (*type == "subscribe" || *type == "ssubscribe") {
        if (RedisReply::integerOf(reply.at(2))) out.kind = Push::Kind::subscribed;
        return out;
    }
    if (*type == "unsubscribe" || *type == "sunsubscribe") {
        if (RedisReply::integerOf(reply.at(2))) out.kind = Push::Kind::left;
        return out;
    }
    if (*type != "message" && *type != "smessage") return out;
    const auto text = RedisReply::bulkOf(reply.at(2));
    if (!text) return out;
    // Set before parsing, so text that is not JSON, not an object, or holds a non-string field
    // leaves as unreadable and not as a fault.
    out.kind = Push::Kind::unreadable;
    try {
        const auto notice = nlohmann::json::parse(*text);
        if (!notice.is_object()) return out;
        out.from = notice.value("from", std::string());
        out.notice = notice.value("kind", std::string());
        out.json = notice.value("json", std::string());
        out.kind = Push::Kind::notice;
    } catch (...) {
    }
    return out;
}
