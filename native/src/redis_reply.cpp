/*
 * Wraps one hiredis reply in accessors that check its type first, and turns the text of an error
 * reply into a course of action. The integer and bulk accessors share their checks with static
 * versions that take a raw element, so a top-level reply and an array's element are read alike. An
 * error's text goes to classifyError; for a redirect, RedisRedirect::parse extracts the address
 * and target applies it to the endpoint that was asked.
 */
#include "redis_reply.h"

#include <hiredis/hiredis.h>

#include <cstdlib>

RedisReply::RedisReply(redisReply* reply) : reply_(reply) {}

// Frees nested elements too, so pointers from at() and views from textOf() end with the reply that
// owns them.
void RedisReply::Free::operator()(redisReply* r) const { freeReplyObject(r); }

bool RedisReply::isError() const { return reply_ && reply_->type == REDIS_REPLY_ERROR; }
bool RedisReply::isNil() const { return reply_ && reply_->type == REDIS_REPLY_NIL; }
bool RedisReply::isArray() const { return reply_ && reply_->type == REDIS_REPLY_ARRAY; }

bool RedisReply::isStatus(std::string_view expected) const {
    if (!reply_ || reply_->type != REDIS_REPLY_STATUS) return false;
    return expected.empty() || std::string_view(reply_->str, reply_->len) == expected;
}

std::optional<int64_t> RedisReply::integer() const { return integerOf(reply_.get()); }
std::optional<std::string> RedisReply::bulk() const { return bulkOf(reply_.get()); }

std::string RedisReply::error() const {
    return isError() ? std::string(reply_->str, reply_->len) : std::string();
}

std::string RedisReply::describe() const {
    if (!reply_) return "no reply";
    switch (reply_->type) {
        case REDIS_REPLY_STRING:
            return "a string";
        case REDIS_REPLY_ARRAY:
            return "an array of " + std::to_string(reply_->elements);
        case REDIS_REPLY_INTEGER:
            return "an integer";
        case REDIS_REPLY_NIL:
            return "nil";
        case REDIS_REPLY_STATUS:
            // Server text is cut by bytes, 40 here and 200 for errors, to bound the log line.
            return "the status '" + std::string(reply_->str, std::min<std::size_t>(reply_->len, 40)) + "'";
        case REDIS_REPLY_ERROR:
            return "the error '" + std::string(reply_->str, std::min<std::size_t>(reply_->len, 200)) + "'";
        default:
            return "an unknown type";
    }
}

std::size_t RedisReply::size() const { return isArray() ? reply_->elements : 0; }

const redisReply* RedisReply::at(std::size_t i) const {
    // A wrong type or an index past the end gives null, which the static accessors accept, so
    // calls can be chained unchecked.
    return isArray() && i < reply_->elements ? reply_->element[i] : nullptr;
}

std::optional<std::string> RedisReply::bulkOf(const redisReply* r) {
    if (!r || r->type != REDIS_REPLY_STRING) return std::nullopt;
    // Built from the length, so zero bytes inside the value survive.
    return std::string(r->str, r->len);
}

std::optional<int64_t> RedisReply::integerOf(const redisReply* r) {
    // Digits sent as a bulk string are not converted: they give nullopt.
    if (!r || r->type != REDIS_REPLY_INTEGER) return std::nullopt;
    return r->integer;
}

bool RedisReply::isArrayOf(const redisReply* r, std::size_t minSize) {
    return r && r->type == REDIS_REPLY_ARRAY && r->elements >= minSize;
}

std::string_view RedisReply::textOf(const redisReply* r) {
    if (!r ||
        (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS && r->type != REDIS_REPLY_ERROR))
        return {};
    return {r->str, r->len};
}

namespace {
bool startsWith(std::string_view text, std::string_view word) {
    // Matches a whole first word: "ASK" and "ASK 7 h:6380" match "ASK", "ASKING" does not.
    return text.substr(0, word.size()) == word && (text.size() == word.size() || text[word.size()] == ' ');
}
}  // namespace

RedisFailure classifyError(std::string_view error) {
    if (startsWith(error, "MOVED") || startsWith(error, "ASK")) return RedisFailure::redirect;
    if (startsWith(error, "TRYAGAIN")) return RedisFailure::tryAgain;
    if (startsWith(error, "NOAUTH") || startsWith(error, "WRONGPASS") || startsWith(error, "NOPERM"))
        return RedisFailure::refused;
    // A command of a script that the ACL forbids.
    if (error.find(kScriptRefused) != std::string_view::npos) return RedisFailure::refused;
    if (startsWith(error, "READONLY") || startsWith(error, "UNBLOCKED")) return RedisFailure::nodeChanged;
    // Election errors end here too; electingError tells them from the rest.
    return RedisFailure::busy;
}

bool electingError(std::string_view error) {
    return startsWith(error, "CLUSTERDOWN") || startsWith(error, "MASTERDOWN");
}

std::optional<RedisRedirect> RedisRedirect::parse(std::string_view error) {
    RedisRedirect out;
    std::string_view rest;
    if (error.substr(0, 6) == "MOVED ") {
        rest = error.substr(6);
    } else if (error.substr(0, 4) == "ASK ") {
        out.ask = true;
        rest = error.substr(4);
    } else {
        return std::nullopt;
    }
    // "<slot> <host>:<port>"; the host may be empty (the node we asked) or an IPv6 address.
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view address = rest.substr(space + 1);
    // The last colon, because an IPv6 host has its own: "[a::b]:6380" splits into "[a::b]" and
    // "6380".
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    out.host = std::string(address.substr(0, colon));
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    // Text without leading digits gives 0, which the range check below rejects.
    out.port = std::atoi(std::string(address.substr(colon + 1)).c_str());
    if (out.port <= 0 || out.port > 65535) return std::nullopt;
    return out;
}

RedisEndpoint RedisRedirect::target(RedisEndpoint asked) const {
    // Works on a copy, so the other fields carry over: ":6380" changes only the port. The ask flag
    // is not part of the result; callers read it separately.
    if (!host.empty()) asked.host = host;
    asked.port = port;
    return asked;
}
