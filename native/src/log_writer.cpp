#include "log_writer.h"

#include <hiredis/hiredis.h>

#include <algorithm>

LogWriter::LogWriter(std::size_t batch) : batch_(batch) {}

void LogWriter::queue(std::string kind, std::string json) {
    pending_.push_back({std::move(kind), std::move(json), nextSeq_++});
}

bool LogWriter::ready() const { return inFlight_ == 0 && uncertain_ == 0 && stored_ < pending_.size(); }

std::vector<uint64_t> LogWriter::queuedSeqs() const {
    std::vector<uint64_t> out;
    for (const Record& r : pending_) out.push_back(r.seq);
    return out;
}

const std::string& LogWriter::appendScript() {
    // Appends records to the session's log, each only when its sequence number is above the last
    // one stored for its sender (the hash KEYS[3]), so a record arrives in the log once whatever
    // happened to the link that carried it: an old retransmission, or a batch sent again after its
    // fate was unknown, finds its records there and adds nothing. The three keys share the session's
    // slot. ARGV: the count of log entries of ours to delete first (records sent again behind an
    // earlier one found missing), their ids, then (sender, seq, kind, json) per record. A status
    // record sets the status key with its entry. The first write that fails ends the batch there,
    // so the log never holds a record ahead of an earlier one of its sender. Reply: per record the
    // entry id, or 0 when it was there already, and the error that stopped the batch, if one did.
    // Plain Lua without a flags line, which Redis 6.2 and 7 run alike: out of memory, the script's
    // first write fails (the batch stops there, nothing of it stored) and none after a write does.
    static const std::string script = R"lua(local n = tonumber(ARGV[1])
local last = {}
local function lastOf(from)
  if last[from] == nil then last[from] = tonumber(redis.call('HGET', KEYS[3], from) or '0') end
  return last[from]
end
local first = n + 2
if n > 0 and ARGV[first] then
  for i = 2, n + 1 do redis.call('XDEL', KEYS[1], ARGV[i]) end
  last[ARGV[first]] = tonumber(ARGV[first + 1]) - 1
  redis.call('HSET', KEYS[3], ARGV[first], last[ARGV[first]])
end
local out = {}
for i = first, #ARGV, 4 do
  local from, seq, kind, json = ARGV[i], tonumber(ARGV[i + 1]), ARGV[i + 2], ARGV[i + 3]
  if seq ~= nil and seq <= lastOf(from) then
    out[#out + 1] = 0
  else
    local id = redis.pcall('XADD', KEYS[1], '*', 'from', from, 'seq', ARGV[i + 1], 'kind', kind, 'json', json)
    if type(id) == 'table' and id.err then
      out[#out + 1] = id
      return out
    end
    if seq ~= nil then
      local noted = redis.pcall('HSET', KEYS[3], from, seq)
      if type(noted) == 'table' and noted.err then
        redis.call('XDEL', KEYS[1], id)
        out[#out + 1] = noted
        return out
      end
      last[from] = seq
    end
    if kind == 'updateWbStatus' then redis.call('SET', KEYS[2], json) end
    out[#out + 1] = id
  end
end
return out
)lua";
    return script;
}

std::vector<std::string> LogWriter::appendCommand(const Keys& keys, const std::vector<std::string>& withdraw,
                                                  const std::vector<const LogEntry*>& entries) {
    std::vector<std::string> out{"EVAL", appendScript(), "3", keys.log, keys.status, keys.seqs,
                                 std::to_string(withdraw.size())};
    out.insert(out.end(), withdraw.begin(), withdraw.end());
    for (const LogEntry* e : entries) {
        out.push_back(e->from);
        out.push_back(e->seq);
        out.push_back(e->kind);
        out.push_back(e->json);
    }
    return out;
}

std::vector<std::vector<std::string>> LogWriter::begin(const Keys& keys, const std::string& lastLogId) {
    std::vector<std::vector<std::string>> out;
    if (!ready()) return out;
    if (stored_ == 0 && !uncertainFrom_) uncertainFrom_ = lastLogId;
    inFlight_ = std::min(batch_, pending_.size() - stored_);
    reason_.clear();
    std::vector<std::string> withdraw;
    for (const Withdrawal& w : withdrawn_) withdraw.push_back(w.id);
    std::vector<LogEntry> entries;
    entries.reserve(inFlight_);
    for (std::size_t k = 0; k < inFlight_; ++k) {
        const Record& r = pending_[stored_ + k];
        entries.push_back({{}, keys.client, std::to_string(r.seq), r.kind, r.json});
    }
    std::vector<const LogEntry*> views;
    for (const LogEntry& e : entries) views.push_back(&e);
    out.push_back(appendCommand(keys, withdraw, views));
    return out;
}

void LogWriter::markStored(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) pending_[stored_ + k].mark = nextMark_++;
    stored_ += count;
    if (count) lastStored_ = pending_[stored_ - 1].mark;
}

LogWriter::Verdict LogWriter::refusedAs(std::string reason) {
    reason_ = std::move(reason);
    inFlight_ = 0;
    switch (classifyError(reason_)) {
        case RedisFailure::redirect:
            return Verdict::redirect;
        case RedisFailure::tryAgain:
            return Verdict::tryAgain;
        default:
            return Verdict::refused;
    }
}

std::optional<LogWriter::Appended> LogWriter::appended(const RedisReply& reply, std::size_t sent) {
    // An error reply: the script did not run, or a command of it raised before any record went in.
    if (reply.isError()) return Appended{0, reply.error()};
    if (!reply.isArray() || reply.size() == 0 || reply.size() > sent) return std::nullopt;
    Appended out;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const redisReply* r = reply.at(i);
        if (r && r->type == REDIS_REPLY_ERROR) {
            if (i + 1 != reply.size()) return std::nullopt;  // the script stops at its first failure
            out.failure = std::string(RedisReply::textOf(r).substr(0, 200));
            return out;
        }
        const auto id = RedisReply::bulkOf(r);
        const auto there = RedisReply::integerOf(r);
        if (!(id && !id->empty()) && !(there && *there == 0)) return std::nullopt;
        ++out.count;
    }
    if (out.count != sent) return std::nullopt;  // a reply short of records without a reason
    return out;
}

LogWriter::Verdict LogWriter::take(const RedisReply& reply) {
    if (inFlight_ == 0) {
        reason_ = "a reply to no write: " + reply.describe();
        return Verdict::fault;
    }
    const auto got = appended(reply, inFlight_);
    if (!got) {
        // Part of the batch may be in the log: only reading the log tells which.
        reason_ = "the server answered the append with " + reply.describe();
        return Verdict::fault;
    }
    // The script ran (it answered per record): the entries it was to delete are gone.
    if (!reply.isError()) withdrawn_.clear();
    markStored(got->count);
    if (got->count == inFlight_) {
        inFlight_ = 0;
        return Verdict::stored;
    }
    return refusedAs(*got->failure);
}

void LogWriter::confirm(uint64_t mark) {
    while (stored_ > 0 && !pending_.empty() && pending_.front().mark <= mark) {
        pending_.pop_front();
        --stored_;
    }
    if (stored_ == 0 && inFlight_ == 0 && uncertain_ == 0 && withdrawn_.empty()) uncertainFrom_.reset();
}

void LogWriter::linkLost() {
    uncertain_ = stored_ + inFlight_;
    stored_ = uncertain_;  // still the first records of the queue, now of unknown fate
    inFlight_ = 0;
    if (uncertain_ == 0 && withdrawn_.empty()) uncertainFrom_.reset();
}

void LogWriter::logReplaced() {
    if (uncertain_ > 0 || !withdrawn_.empty()) uncertainFrom_ = "-";
}

std::size_t LogWriter::settle(const std::map<uint64_t, std::string>& present) {
    std::set<std::string> ids;
    for (const auto& [seq, id] : present) ids.insert(id);
    // A withdrawal whose entry is gone was applied (with the records sent after it); one still
    // there was not, and its record is not in the log for us.
    withdrawn_.erase(std::remove_if(withdrawn_.begin(), withdrawn_.end(),
                                    [&](const Withdrawal& w) { return !ids.count(w.id); }),
                     withdrawn_.end());
    auto entryOf = [&](const Record& r) -> const std::string* {
        const auto it = present.find(r.seq);
        if (it == present.end()) return nullptr;
        for (const Withdrawal& w : withdrawn_)
            if (w.id == it->second) return nullptr;
        return &it->second;
    };
    std::deque<Record> kept;
    std::size_t found = 0;
    bool gap = false;
    overtaking_ = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Record& r = pending_[i];
        const std::string* entry = i < uncertain_ ? entryOf(r) : nullptr;
        if (entry && !gap) {
            r.mark = nextMark_++;
            lastStored_ = r.mark;
            if (found != i) pending_[found] = std::move(r);
            ++found;
            continue;
        }
        // Behind a record that is missing, one found goes again after it, its entry withdrawn.
        if (entry) {
            withdrawn_.push_back({*entry, r.seq});
            ++overtaking_;
        }
        if (i < uncertain_) gap = true;
        kept.push_back(std::move(r));
    }
    pending_.resize(found);
    for (Record& r : kept) pending_.push_back(std::move(r));
    uncertain_ = 0;
    stored_ = found;
    if (found == 0 && withdrawn_.empty()) uncertainFrom_.reset();
    return found;
}

void LogWriter::clear() {
    pending_.clear();
    withdrawn_.clear();
    stored_ = inFlight_ = uncertain_ = 0;
    uncertainFrom_.reset();
}
