#include "command_link.h"

#include <algorithm>
#include <cstdlib>

CommandLink::CommandLink(SessionCourse& course, SessionRoute& route, const SessionMember& member)
    : course_(course), route_(route), member_(member) {}

std::optional<RedisReply> CommandLink::call(const std::vector<std::string>& args) {
    auto reply = link_.command(args);
    if (!reply) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    if (!reply->isError() || classifyError(reply->error()) != RedisFailure::redirect) return reply;
    const auto turn = route_.redirected(reply->error(), link_.endpoint());
    if (turn.kind == SessionRoute::Turn::Kind::moved) {
        course_.follow("the session's slot moved to " + turn.to.address());
        return std::nullopt;
    }
    // The slot is on its way to another node: this one command goes there, after ASKING.
    RedisLink once;
    if (once.connect(turn.to, member_.linkName("ask"),
                     RedisClock::now() + std::chrono::milliseconds(SessionCourse::kLinkMs)) !=
        RedisLink::Login::ok) {
        course_.loseLink(once);
        return std::nullopt;
    }
    const auto asking = once.command({"ASKING"});
    if (!asking) {
        course_.loseLink(once);
        return std::nullopt;
    }
    if (!asking->isStatus("OK")) {
        course_.fault("ASKING", *asking);
        return std::nullopt;
    }
    auto there = once.command(args);
    if (!there) course_.loseLink(once);
    return there;
}

std::optional<bool> CommandLink::asOk(const std::string& command, const RedisReply& reply) {
    if (reply.isError()) {
        course_.judge(reply.error());
        return std::nullopt;
    }
    if (!reply.isStatus("OK")) {
        course_.fault(command, reply);
        return std::nullopt;
    }
    return true;
}

std::optional<int64_t> CommandLink::asInteger(const std::string& command, const RedisReply& reply) {
    if (reply.isError()) {
        course_.judge(reply.error());
        return std::nullopt;
    }
    if (!reply.integer()) {
        course_.fault(command, reply);
        return std::nullopt;
    }
    return reply.integer();
}

std::optional<std::optional<std::string>> CommandLink::asText(const std::string& command,
                                                              const RedisReply& reply) {
    if (reply.isError()) {
        course_.judge(reply.error());
        return std::nullopt;
    }
    if (reply.isNil()) return std::optional<std::string>();
    if (!reply.bulk()) {
        course_.fault(command, reply);
        return std::nullopt;
    }
    return reply.bulk();
}

std::optional<bool> CommandLink::asSetIfNone(const RedisReply& reply) {
    if (reply.isError()) {
        course_.judge(reply.error());
        return std::nullopt;
    }
    if (!reply.isStatus("OK") && !reply.isNil()) {
        course_.fault("SET NX", reply);
        return std::nullopt;
    }
    return reply.isStatus("OK");
}

bool CommandLink::ok(const std::vector<std::string>& args) {
    const auto reply = call(args);
    return reply && asOk(args[0], *reply);
}

std::optional<int64_t> CommandLink::integer(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return std::nullopt;
    return asInteger(args[0], *reply);
}

std::optional<std::optional<std::string>> CommandLink::text(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return std::nullopt;
    return asText(args[0], *reply);
}

std::optional<bool> CommandLink::setIfNone(const std::vector<std::string>& args) {
    const auto reply = call(args);
    if (!reply) return std::nullopt;
    return asSetIfNone(*reply);
}

std::optional<std::vector<RedisReply>> CommandLink::pipeline(
    const std::vector<std::vector<std::string>>& commands) {
    for (const auto& c : commands) link_.append(c, 0);
    std::vector<std::pair<int, RedisReply>> got;
    if (!link_.collect(got, commands.size())) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    std::vector<RedisReply> out;
    out.reserve(got.size());
    for (auto& [tag, reply] : got) out.push_back(std::move(reply));
    return out;
}

std::optional<int> CommandLink::replicaCount() {
    const auto reply = link_.command({"INFO", "replication"});
    if (!reply) return std::nullopt;
    if (reply->isError()) return 0;  // not allowed to ask: no replica wait
    const auto info = reply->bulk();
    if (!info) {
        link_.fail("the server answered INFO with " + reply->describe());
        return std::nullopt;
    }
    const auto at = info->find("connected_slaves:");
    return at == std::string::npos ? 0 : std::max(0, std::atoi(info->c_str() + at + 17));
}

void CommandLink::onReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    if (!link_.receive(got)) {
        course_.loseLink(link_);
        return;
    }
    if (!got.empty()) course_.fault("nothing", got.front().second);
}
