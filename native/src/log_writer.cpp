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

std::vector<std::vector<std::string>> LogWriter::begin(const Keys& keys, const std::string& lastLogId) {
    std::vector<std::vector<std::string>> out;
    if (!ready()) return out;
    if (stored_ == 0 && !uncertainFrom_) uncertainFrom_ = lastLogId;
    inFlight_ = std::min(batch_, pending_.size() - stored_);
    commands_.clear();
    replies_ = 0;
    multiFailed_ = false;
    queueError_.clear();
    reason_.clear();
    auto xadd = [&](const Record& r) {
        return std::vector<std::string>{
            "XADD", keys.log, "*",    "from", keys.client, "seq", std::to_string(r.seq),
            "kind", r.kind,   "json", r.json};
    };
    const Record& first = pending_[stored_];
    bare_ = inFlight_ == 1 && first.kind != "updateWbStatus" && withdrawn_.empty();
    if (bare_) {
        out.push_back(xadd(first));
        return out;
    }
    out.push_back({"MULTI"});
    for (std::size_t w = 0; w < withdrawn_.size(); ++w) {
        out.push_back({"XDEL", keys.log, withdrawn_[w].id});
        commands_.push_back({Command::Kind::xdel, w});
    }
    for (std::size_t k = 0; k < inFlight_; ++k) {
        const Record& r = pending_[stored_ + k];
        // The status key first: a joiner reads it after the log, so it never misses a newer status.
        if (r.kind == "updateWbStatus") {
            out.push_back({"SET", keys.status, r.json});
            commands_.push_back({Command::Kind::set, k});
        }
        out.push_back(xadd(r));
        commands_.push_back({Command::Kind::xadd, k});
    }
    out.push_back({"EXEC"});
    return out;
}

void LogWriter::finishBatch() {
    commands_.clear();
    replies_ = 0;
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

LogWriter::Verdict LogWriter::take(const RedisReply& reply) {
    if (inFlight_ == 0) {
        reason_ = "a reply to no write: " + reply.describe();
        return Verdict::fault;
    }
    if (bare_) {
        bare_ = false;
        finishBatch();
        if (reply.bulk()) {
            markStored(inFlight_);
            inFlight_ = 0;
            return Verdict::stored;
        }
        if (!reply.isError()) {
            reason_ = "the server answered XADD with " + reply.describe();
            return Verdict::fault;
        }
        return refusedAs(reply.error());
    }
    const std::size_t index = replies_++;
    if (index == 0) {  // MULTI
        if (reply.isStatus("OK")) return Verdict::more;
        if (reply.isError()) {
            // Without a transaction the commands would run one by one: their fate is the replies'.
            multiFailed_ = true;
            queueError_ = reply.error();
            return Verdict::more;
        }
        reason_ = "the server answered MULTI with " + reply.describe();
        return Verdict::fault;
    }
    if (index <= commands_.size()) {  // each command queued
        if (multiFailed_) {
            if (reply.isError()) return Verdict::more;
            reason_ = "the server ran a write outside its transaction (" + queueError_ + ")";
            return Verdict::fault;
        }
        if (reply.isStatus("QUEUED")) return Verdict::more;
        if (reply.isError()) {
            if (queueError_.empty()) queueError_ = reply.error();
            return Verdict::more;
        }
        reason_ = "the server answered a queued write with " + reply.describe();
        return Verdict::fault;
    }
    // EXEC
    const std::vector<Command> commands = std::move(commands_);
    finishBatch();
    if (multiFailed_ || reply.isError()) {
        if (!reply.isError()) {
            reason_ = "the server answered EXEC with " + reply.describe();
            return Verdict::fault;
        }
        // Nothing of the batch was applied; EXECABORT names no cause: the queued command's own error does.
        return refusedAs(!queueError_.empty() ? queueError_ : reply.error());
    }
    if (!reply.isArray() || reply.size() != commands.size()) {
        reason_ = "the server answered EXEC with " + reply.describe();
        return Verdict::fault;
    }
    // The first write that failed: the records from its own on are not delivered (a withdrawal
    // that failed leaves the whole batch behind the entries it was to delete).
    std::size_t failedAt = inFlight_;
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const redisReply* r = reply.at(i);
        if (r && r->type == REDIS_REPLY_ERROR) {
            if (!failure) {
                failure = std::string(RedisReply::textOf(r).substr(0, 200));
                failedAt = commands[i].kind == Command::Kind::xdel ? 0 : commands[i].index;
            }
            continue;
        }
        const bool good = commands[i].kind == Command::Kind::xadd ? RedisReply::bulkOf(r).has_value()
                          : commands[i].kind == Command::Kind::xdel
                              ? RedisReply::integerOf(r).has_value()
                              : (r && r->type == REDIS_REPLY_STATUS && RedisReply::textOf(r) == "OK");
        if (!good) {
            // Part of the batch may be in the log: only reading the log tells which.
            reason_ = "the server answered a write of its transaction wrongly: " +
                      std::string(RedisReply::textOf(r).substr(0, 200));
            return Verdict::fault;
        }
    }
    std::vector<Withdrawal> still;  // those whose XDEL failed
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].kind == Command::Kind::xdel && reply.at(i)->type == REDIS_REPLY_ERROR)
            still.push_back(withdrawn_[commands[i].index]);
    withdrawn_ = std::move(still);
    // Records of the batch after the failed one that went in anyway are ahead of it in the log.
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].kind == Command::Kind::xadd && commands[i].index >= failedAt)
            if (const auto id = RedisReply::bulkOf(reply.at(i)))
                withdrawn_.push_back({*id, pending_[stored_ + commands[i].index].seq});
    markStored(failedAt);
    if (failedAt == inFlight_) {
        inFlight_ = 0;
        return Verdict::stored;
    }
    return refusedAs(*failure);
}

void LogWriter::confirm(uint64_t mark) {
    while (stored_ > 0 && !pending_.empty() && pending_.front().mark <= mark) {
        pending_.pop_front();
        --stored_;
    }
    if (stored_ == 0 && inFlight_ == 0 && uncertain_ == 0 && withdrawn_.empty()) uncertainFrom_.reset();
}

void LogWriter::linkLost() {
    bare_ = false;
    uncertain_ = stored_ + inFlight_;
    stored_ = uncertain_;  // still the first records of the queue, now of unknown fate
    inFlight_ = 0;
    finishBatch();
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
    bare_ = false;
    pending_.clear();
    withdrawn_.clear();
    stored_ = inFlight_ = uncertain_ = 0;
    uncertainFrom_.reset();
    finishBatch();
}
