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
    const Record& first = pending_[stored_];
    bare_ = inFlight_ == 1 && first.kind != "updateWbStatus";
    if (bare_) {
        out.push_back({"XADD", keys.log, "*", "from", keys.client, "seq", std::to_string(first.seq), "kind",
                       first.kind, "json", first.json});
        return out;
    }
    out.push_back({"MULTI"});
    for (std::size_t k = 0; k < inFlight_; ++k) {
        const Record& r = pending_[stored_ + k];
        // The status key first: a joiner reads it after the log, so it never misses a newer status.
        if (r.kind == "updateWbStatus") {
            out.push_back({"SET", keys.status, r.json});
            commands_.push_back(false);
        }
        out.push_back({"XADD", keys.log, "*", "from", keys.client, "seq", std::to_string(r.seq), "kind",
                       r.kind, "json", r.json});
        commands_.push_back(true);
    }
    out.push_back({"EXEC"});
    return out;
}

void LogWriter::finishBatch() {
    commands_.clear();
    replies_ = 0;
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
            stored_ += inFlight_;
            inFlight_ = 0;
            lastStored_ = pending_[stored_ - 1].seq;
            return Verdict::stored;
        }
        if (!reply.isError()) {
            reason_ = "the server answered XADD with " + reply.describe();
            return Verdict::fault;
        }
        reason_ = reply.error();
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
    const std::vector<bool> commands = std::move(commands_);
    finishBatch();
    if (multiFailed_ || reply.isError()) {
        if (!reply.isError()) {
            reason_ = "the server answered EXEC with " + reply.describe();
            return Verdict::fault;
        }
        // EXECABORT names no cause: the queued command's own error does.
        reason_ = !queueError_.empty() ? queueError_ : reply.error();
        inFlight_ = 0;  // nothing of the batch was applied
        switch (classifyError(reason_)) {
            case RedisFailure::redirect:
                return Verdict::redirect;
            case RedisFailure::tryAgain:
                return Verdict::tryAgain;
            default:
                return Verdict::refused;
        }
    }
    if (!reply.isArray() || reply.size() != commands.size()) {
        reason_ = "the server answered EXEC with " + reply.describe();
        return Verdict::fault;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const redisReply* r = reply.at(i);
        const bool good = commands[i] ? RedisReply::bulkOf(r).has_value()
                                      : (r && r->type == REDIS_REPLY_STATUS && RedisReply::textOf(r) == "OK");
        if (!good) {
            // Part of the batch may be in the log: only reading the log tells which.
            reason_ = "the server failed a write of its transaction: " +
                      std::string(RedisReply::textOf(r).substr(0, 200));
            return Verdict::fault;
        }
    }
    stored_ += inFlight_;
    inFlight_ = 0;
    lastStored_ = pending_[stored_ - 1].seq;
    return Verdict::stored;
}

void LogWriter::confirm(uint64_t seq) {
    while (stored_ > 0 && !pending_.empty() && pending_.front().seq <= seq) {
        pending_.pop_front();
        --stored_;
    }
    if (stored_ == 0 && inFlight_ == 0 && uncertain_ == 0) uncertainFrom_.reset();
}

void LogWriter::linkLost() {
    bare_ = false;
    uncertain_ = stored_ + inFlight_;
    stored_ = uncertain_;  // still the first records of the queue, now of unknown fate
    inFlight_ = 0;
    finishBatch();
    if (uncertain_ == 0) uncertainFrom_.reset();
}

void LogWriter::logReplaced() {
    if (uncertain_ > 0) uncertainFrom_ = "-";
}

std::size_t LogWriter::settle(const std::set<uint64_t>& present) {
    std::deque<Record> kept;
    std::size_t found = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (i < uncertain_ && present.count(pending_[i].seq)) {
            ++found;
            continue;
        }
        kept.push_back(std::move(pending_[i]));
    }
    pending_ = std::move(kept);
    uncertain_ = stored_ = 0;
    uncertainFrom_.reset();
    return found;
}

void LogWriter::clear() {
    bare_ = false;
    pending_.clear();
    stored_ = inFlight_ = uncertain_ = 0;
    uncertainFrom_.reset();
    finishBatch();
}
