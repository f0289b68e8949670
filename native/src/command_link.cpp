/*
 * Runs Redis commands for a session over one link and turns their replies into typed values.
 * call() sends a command and deals with slot redirects, and the as... functions then check the
 * reply's type. An empty outer optional means the session's course has already been told through
 * loseLink, follow, judge or fault, so a caller only has to stop. The pipeline, INFO and HELLO use
 * the link directly, without the redirect handling.
 */
#include "command_link.h"

#include <algorithm>
#include <cstdlib>

CommandLink::CommandLink(SessionCourse& course, SessionRoute& route, const SessionMember& member)
    : course_(course), route_(route), member_(member) {}

// Error replies other than a redirect are returned as they are, for the as... functions to judge.
// An empty result means no reply was obtained and the course knows why.
std::optional<RedisReply> CommandLink::call(const std::vector<std::string>& args) {
    auto reply = link_.command(args);
    if (!reply) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    if (!reply->isError() || classifyError(reply->error()) != RedisFailure::redirect) return reply;
    const auto turn = route_.redirected(reply->error(), link_.endpoint());
    // A moved slot concerns the whole session, so the course is sent to the new node and the
    // command is not repeated here.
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
    // ASKING covers just the next command on the same connection, so the real command has to
    // follow it directly on this link.
    const auto asking = once.command({"ASKING"});
    if (!asking) {
        course_.loseLink(once);
        return std::nullopt;
    }
    if (!asking->isStatus("OK")) {
        course_.fault("ASKING", *asking);
        return std::nullopt;
    }
    // The reply is not checked for a second redirect; an error in it goes back to the caller like
    // any other.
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

// Two layers: the outer optional is empty on failure, the inner one when the key holds no value.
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

// True when the value was set, false on nil, which is how the server says that the condition did
// not hold.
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
    // asOk gives either true or nothing, so testing whether it holds a value is enough.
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

// Replies come back in the order collected and are not judged: an error or a redirect among them
// is left to the caller. All commands carry tag 0, since the tags are dropped below.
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
    // INFO names no key, so no slot redirect can answer it.
    const auto reply = link_.command({"INFO", "replication"});
    if (!reply) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    if (reply->isError()) {
        // A user the server does not let ask gets no replica wait; any other error is judged.
        if (reply->error().rfind("NOPERM", 0) == 0) return 0;
        course_.judge(reply->error());
        return std::nullopt;
    }
    const auto info = reply->bulk();
    // One "name:value" line of the reply.
    const auto field = [&](const std::string& name) -> std::optional<std::string> {
        std::size_t at = 0;
        while (at < info->size()) {
            // Without a final newline the search gives npos; min() turns that into the text's
            // length, and the next start then lies past the end and stops the loop.
            const auto eol = std::min(info->find('\n', at), info->size());
            std::string line = info->substr(at, eol - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
            at = eol + 1;
        }
        return std::nullopt;
    };
    // field() dereferences info, so it may run only once info is known to hold text.
    const auto role = info ? field("role") : std::nullopt;
    if (!role) {
        course_.fault("INFO", *reply);
        return std::nullopt;
    }
    if (*role != "master") {
        // The node found is a replica now (a failover): the session's master is elsewhere.
        course_.follow("the node " + link_.endpoint().address() + " is a replica");
        return std::nullopt;
    }
    const auto replicas = field("connected_slaves");
    char* end = nullptr;
    const long n = replicas ? std::strtol(replicas->c_str(), &end, 10) : -1;
    // The order matters: without the field, end is still null and must not be read. An empty value
    // has to be caught separately, because strtol leaves end on its terminating NUL.
    if (!replicas || replicas->empty() || *end != '\0' || n < 0) {
        course_.fault("INFO", *reply);
        return std::nullopt;
    }
    // The cap also keeps the value within int.
    return int(std::min<long>(n, 1000));
}

// Returns an empty string when the server answers but its version can't be learned; atLeast()
// takes that as too old.
std::optional<std::string> CommandLink::serverVersion() {
    const auto hello = link_.command({"HELLO", "2"});
    if (!hello) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    if (hello->isArray()) {
        // RESP2 gives HELLO's map as an array of names and values.
        for (std::size_t i = 0; i + 1 < hello->size(); i += 2)
            if (RedisReply::bulkOf(hello->at(i)) == "version") {
                if (const auto v = RedisReply::bulkOf(hello->at(i + 1))) return *v;
            }
        course_.fault("HELLO", *hello);
        return std::nullopt;
    }
    if (!hello->isError()) {
        course_.fault("HELLO", *hello);
        return std::nullopt;
    }
    // Only an unknown HELLO leads on to INFO; other errors are judged.
    if (hello->error().rfind("ERR unknown command", 0) != 0) {
        course_.judge(hello->error());
        return std::nullopt;
    }
    // Older than 6.0: INFO names it, where the user may ask.
    const auto info = link_.command({"INFO", "server"});
    if (!info) {
        course_.loseLink(link_);
        return std::nullopt;
    }
    const std::string text = info->bulk().value_or("");
    const std::string field = "redis_version:";
    const auto at = text.find(field);
    if (at == std::string::npos) return std::string();
    const auto from = at + field.size();
    // If no line end follows, the count is huge and substr stops at the end of the text.
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// Compares numerically and ignores the patch level: "6.0.16" fails against 6.2, "7.0" passes, and
// a plain "7" counts as 7.0. Text that starts with no number is never enough.
bool CommandLink::atLeast(const std::string& version, int major, int minor) {
    char* end = nullptr;
    const long theirs = std::strtol(version.c_str(), &end, 10);
    if (end == version.c_str()) return false;
    const long theirMinor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    return theirs > major || (theirs == major && theirMinor >= minor);
}

// For input that arrives while no command awaits an answer: any reply is a fault, and the first
// one is reported.
void CommandLink::onReplies() {
    std::vector<std::pair<int, RedisReply>> got;
    if (!link_.receive(got)) {
        course_.loseLink(link_);
        return;
    }
    if (!got.empty()) course_.fault("nothing", got.front().second);
}
