/*
 * Turns stream replies into entries, filters out records met before, and sorts a history into what
 * the board needs. Live replies pass through liveEntries() and then firstSight(), while a history
 * is built by calling wants() and add() on entries in log order. Malformed replies give nullopt,
 * kept apart from an empty list, which means nothing arrived.
 */
#include "log_reader.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

// Compares as numbers because text order would put "9-0" after "10-0". An id without a dash gets
// sequence 0, so "1700" equals "1700-0".
std::pair<uint64_t, uint64_t> idParts(const std::string& id) {
    if (id.empty() || id == "-") return {0, 0};
    const auto dash = id.find('-');
    const uint64_t ms = std::strtoull(id.c_str(), nullptr, 10);
    const uint64_t seq = dash == std::string::npos ? 0 : std::strtoull(id.c_str() + dash + 1, nullptr, 10);
    return {ms, seq};
}

}  // namespace

bool LogReader::idAfter(const std::string& a, const std::string& b) { return idParts(a) > idParts(b); }

std::optional<std::vector<LogEntry>> LogReader::entries(const redisReply* list) {
    if (!RedisReply::isArrayOf(list)) return std::nullopt;
    std::vector<LogEntry> out;
    out.reserve(list->elements);
    for (std::size_t i = 0; i < list->elements; ++i) {
        const redisReply* item = list->element[i];
        if (!RedisReply::isArrayOf(item, 2) || item->elements != 2) return std::nullopt;
        auto id = RedisReply::bulkOf(item->element[0]);
        const redisReply* fields = item->element[1];
        // One malformed entry rejects the whole reply, so no caller gets part of a page. Fields
        // come as name and value in turn, hence the even count; unknown names are passed over and
        // missing ones stay empty.
        if (!id || !RedisReply::isArrayOf(fields) || fields->elements % 2) return std::nullopt;
        LogEntry e;
        e.id = std::move(*id);
        for (std::size_t f = 0; f + 1 < fields->elements; f += 2) {
            auto name = RedisReply::bulkOf(fields->element[f]);
            auto value = RedisReply::bulkOf(fields->element[f + 1]);
            if (!name || !value) return std::nullopt;
            if (*name == "from")
                e.from = std::move(*value);
            else if (*name == "seq")
                e.seq = std::move(*value);
            else if (*name == "kind")
                e.kind = std::move(*value);
            else if (*name == "json")
                e.json = std::move(*value);
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::vector<LogEntry>> LogReader::liveEntries(const RedisReply& reply) {
    // nil when the block ran out, else [[key, [entries]]].
    if (reply.isNil()) return std::vector<LogEntry>{};
    if (!reply.isArray() || reply.size() != 1) return std::nullopt;
    const redisReply* stream = reply.at(0);
    if (!RedisReply::isArrayOf(stream, 2) || stream->elements != 2 || !RedisReply::bulkOf(stream->element[0]))
        return std::nullopt;
    return entries(stream->element[1]);
}

bool LogReader::firstSight(const LogEntry& e) {
    // Nineteen digits always fit in 64 bits, while twenty may overflow. Such numbers, like
    // non-numeric ones, count as new and are not remembered.
    if (e.seq.empty() || e.seq.size() > 19 || e.seq.find_first_not_of("0123456789") != std::string::npos)
        return true;
    const uint64_t seq = std::strtoull(e.seq.c_str(), nullptr, 10);
    Seen& seen = seen_[e.from];
    // With upTo 3, record 5 is new and waits in above; then 4 arrives, both fold in and upTo
    // becomes 5, so a second 5 is refused. Folding keeps the set down to numbers beyond a gap.
    if (seq <= seen.upTo || !seen.above.insert(seq).second) return false;
    while (!seen.above.empty() && *seen.above.begin() == seen.upTo + 1) {
        seen.above.erase(seen.above.begin());
        ++seen.upTo;
    }
    return true;
}

std::vector<std::string> LogReader::liveCommand(const std::string& logKey, bool block) const {
    // XREAD returns entries after lastId_, not the one at it, so the last id handled can be passed
    // as it stands.
    if (!block) return {"XREAD", "COUNT", "500", "STREAMS", logKey, lastId_};
    return {"XREAD", "BLOCK", std::to_string(kLiveBlockMs), "COUNT", "500", "STREAMS", logKey, lastId_};
}

bool LogReader::History::wants(const LogEntry& e) {
    // Noted before the range test, so our records count even where the board already has the
    // entry. If a number occurs twice, emplace keeps the first id.
    if (e.from == own_) own.emplace(std::strtoull(e.seq.c_str(), nullptr, 10), e.id);
    return full_ || idAfter(e.id, after_);
}

void LogReader::History::add(const LogEntry& e, const std::string& selectedPage) {
    if (e.from == own_) return;
    if (e.kind == "syncActionData") {
        actions.push_back(e.json);
    } else if (e.kind == "updateCanvasSize") {
        size = e.json;
    } else if (e.kind == "changeScreenSource") {
        // The screen change emptied the selected page: what was drawn on it before is gone.
        screenChanged = true;
        // Only actions added so far are dropped, so entries must come in log order: A on page p, B
        // on page q, a change with p selected, then C on p leaves B and C.
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [&](const std::string& a) { return pageOfEnvelope(a) == selectedPage; }),
                      actions.end());
    }
}

std::string selectedPageOfStatus(const std::string& statusJson) {
    try {
        const auto status = nlohmann::json::parse(statusJson);
        const auto& pd = status.at("pd");
        // A missing cp means the first page. An index outside pd, like any parse or type error,
        // ends in the empty string.
        const auto cp = status.value("cp", 0);
        if (cp >= 0 && std::size_t(cp) < pd.size()) return pd[std::size_t(cp)].at("id").get<std::string>();
    } catch (...) {
    }
    return {};
}

std::string pageOfEnvelope(const std::string& envelopeJson) {
    try {
        // An envelope without the field and one that does not parse both give the empty string, so
        // callers need no error path.
        return nlohmann::json::parse(envelopeJson).value("a_cp_id", std::string());
    } catch (...) {
        return {};
    }
}
