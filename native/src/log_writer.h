#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "redis_reply.h"

// A record's whole life on the way to the session's log, from queued to acknowledged; the only
// place that decides what counts as delivered. Records go out as transactions (MULTI ... EXEC), one
// at a time, so the server applies a batch whole or not at all and one sender's records reach the
// log in the order it sent them (a batch of one record is its XADD alone, atomic by itself). A record counts
// as stored only by its own success reply, and as delivered once a replica confirmed it (or at once where the
// node has none); any error reply leaves the batch queued. A batch whose fate is unknown (the link broke, or
// the server answered what no transaction returns) is uncertain until the log is read again: settle() then
// takes the records found there as stored, and the others go out again in their order.
//
// The log holds each record once, in send order, even when a write inside a transaction fails and
// later ones of it went in (or the log shows later records without an earlier one): a record counts
// as stored only when every record before it is, and the later ones found in the log are withdrawn,
// deleted by the transaction that sends them again (XDEL, applied with their XADDs or not at all).
//
// No I/O here: begin() gives the commands, take() judges each reply of the batch in flight.
class LogWriter {
public:
    struct Record {
        std::string kind, json;
        uint64_t seq = 0;
        uint64_t mark = 0;  // the order it was stored in, which a replica's confirmation covers
    };
    struct Keys {
        std::string log, status, client;
    };
    enum class Verdict {
        more,      // further replies of the batch are due
        stored,    // the whole batch is in the log
        tryAgain,  // TRYAGAIN: the same batch again shortly
        redirect,  // MOVED or ASK: reason() names where; the batch is queued
        refused,   // an error reply: queued, the server is not taking records now
        fault,     // a reply of the wrong kind: the batch is uncertain
    };

    explicit LogWriter(std::size_t batch = 500);

    void queue(std::string kind, std::string json);
    // Nothing in flight, nothing uncertain, something not yet sent.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool inFlight() const { return inFlight_ > 0; }
    [[nodiscard]] std::size_t queued() const { return pending_.size(); }
    [[nodiscard]] std::size_t stored() const { return stored_; }
    [[nodiscard]] std::size_t uncertain() const { return uncertain_; }
    [[nodiscard]] std::vector<uint64_t> queuedSeqs() const;

    // The next batch's commands; `lastLogId` is the last log entry known before it, where a
    // presence check would start if its fate became unknown.
    [[nodiscard]] std::vector<std::vector<std::string>> begin(const Keys& keys, const std::string& lastLogId);
    // A verdict other than `stored` may still have stored the batch's first records (lastStored() moved).
    Verdict take(const RedisReply& reply);
    [[nodiscard]] const std::string& reason() const { return reason_; }
    // The mark of the last record stored: what to ask a replica to confirm.
    [[nodiscard]] uint64_t lastStored() const { return lastStored_; }
    // Log entries of ours that the next batch deletes before it sends their records again.
    [[nodiscard]] std::size_t withdrawn() const { return withdrawn_.size(); }

    // A replica confirmed the records stored up to `mark`: they are delivered.
    void confirm(uint64_t mark);
    // The link is gone: what was in flight or stored without confirmation may or may not be there.
    void linkLost();
    // The log to look in for the uncertain records starts after this id ("-": the whole log).
    [[nodiscard]] std::optional<std::string> uncertainFrom() const { return uncertainFrom_; }
    // The server lost the session and a new log began: look for them in all of it.
    void logReplaced();
    // The log read from uncertainFrom() holds these entries of ours (sequence number to entry id).
    // The uncertain records found there up to the first one missing count as stored (a replica is
    // then asked for them, as for any); returns how many.
    std::size_t settle(const std::map<uint64_t, std::string>& present);
    // How many records the last settle() found in the log ahead of a missing one (withdrawn).
    [[nodiscard]] std::size_t overtaking() const { return overtaking_; }
    void clear();

private:
    void finishBatch();
    Verdict refusedAs(std::string reason);
    void markStored(std::size_t count);

    std::size_t batch_;
    // [0, stored_) stored, awaiting confirmation (uncertain_ of them after a lost link);
    // [stored_, stored_ + inFlight_) in the transaction in flight; the rest not yet sent.
    std::deque<Record> pending_;
    std::size_t stored_ = 0, inFlight_ = 0, uncertain_ = 0;
    uint64_t nextSeq_ = 1, nextMark_ = 1, lastStored_ = 0;
    std::optional<std::string> uncertainFrom_;
    // Entries of ours in the log ahead of a record of ours that is not: deleted by the next batch.
    struct Withdrawal {
        std::string id;
        uint64_t seq = 0;
    };
    std::vector<Withdrawal> withdrawn_;
    std::size_t overtaking_ = 0;

    // The transaction in flight: its commands, replies taken so far.
    struct Command {
        enum class Kind { xadd, set, xdel } kind;
        std::size_t index;  // the record's in the batch, or the withdrawal's
    };
    std::vector<Command> commands_;
    std::size_t replies_ = 0;
    bool multiFailed_ = false;
    bool bare_ = false;  // a single XADD without MULTI
    std::string queueError_, reason_;
};
