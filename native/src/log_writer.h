#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "log_reader.h"
#include "redis_reply.h"

// A record's whole life on the way to the session's log, from queued to acknowledged; the only
// place that decides what counts as delivered. Records go out in batches, one at a time, each as
// one call of a server-side script (appendScript()) that appends a record only when its sequence
// number is above the last the server stored for its sender, and stops at the first write that
// fails: the log holds each record at most once and one sender's records in the order it sent
// them, whatever happened to an earlier link or batch. A record counts as stored by the script's
// answer for it (its entry id, or that it was there already), and as delivered once a replica
// confirmed it (or at once where the node has none); an error leaves it queued. A batch whose fate
// is unknown (the link broke, or the server answered what the script does not return) is
// uncertain until the log is read again: settle() then takes the records found there as stored,
// and the others go out again in their order.
//
// Should a log show later records of ours without an earlier one (a log written before the
// script, or by hand), the later ones are withdrawn: the batch that sends them again deletes their
// entries first, in the same script call.
//
// No I/O here: begin() gives the command, take() judges its reply.
class LogWriter {
public:
    struct Record {
        std::string kind, json;
        uint64_t seq = 0;
        uint64_t mark = 0;  // the order it was stored in, which a replica's confirmation covers
    };
    struct Keys {
        std::string log, status, client, seqs;
    };
    enum class Verdict {
        more,      // further replies of the batch are due
        stored,    // the whole batch is in the log
        tryAgain,  // TRYAGAIN: the same batch again shortly
        redirect,  // MOVED or ASK: reason() names where; the batch is queued
        refused,   // an error reply: queued, the server is not taking records now
        fault,     // a reply of the wrong kind: the batch is uncertain
    };
    // What the script's reply says: how many records from the first are in the log, and the
    // error that stopped it before the others.
    struct Appended {
        std::size_t count = 0;
        std::optional<std::string> failure;
    };

    // The script, and one call of it for `entries` (their own senders and sequence numbers).
    static const std::string& appendScript();
    static std::vector<std::string> appendCommand(const Keys& keys, const std::vector<std::string>& withdraw,
                                                  const std::vector<const LogEntry*>& entries);
    // The reply to a call for `sent` records; nullopt when it has not the script's shape.
    static std::optional<Appended> appended(const RedisReply& reply, std::size_t sent);

    explicit LogWriter(std::size_t batch = 500);

    void queue(std::string kind, std::string json);
    // Nothing in flight, nothing uncertain, something not yet sent.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool inFlight() const { return inFlight_ > 0; }
    [[nodiscard]] std::size_t queued() const { return pending_.size(); }
    [[nodiscard]] std::size_t stored() const { return stored_; }
    [[nodiscard]] std::size_t uncertain() const { return uncertain_; }
    // Records sent whose fate is unknown: uncertain after a lost link, or in flight now.
    [[nodiscard]] std::size_t fateUnknown() const { return uncertain_ + inFlight_; }
    [[nodiscard]] std::vector<uint64_t> queuedSeqs() const;

    // The next batch's command; `lastLogId` is the last log entry known before it, where a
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

    std::string reason_;
};
