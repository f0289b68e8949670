#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "redis_reply.h"

struct LogEntry {
    std::string id, from, seq, kind, json;
};

// Reading the session's log: where this board is in it, the shapes of the replies that carry its
// entries (anything else is the server's fault), and what a history hands the board. A history is
// built page by page as the log is read, so it could as well be handed over a page at a time.
class LogReader {
public:
    static constexpr int kPage = 1000;         // entries per XRANGE page
    static constexpr int kLiveBlockMs = 2000;  // a live read comes back at least this often

    // The entries of an XRANGE reply; nullopt when the reply has not that shape.
    static std::optional<std::vector<LogEntry>> entries(const redisReply* list);
    // The entries of an XREAD reply on the one stream (nil: none arrived in time).
    static std::optional<std::vector<LogEntry>> liveEntries(const RedisReply& reply);
    // Stream ids "ms-seq" in order; "0-0" and "-" before everything.
    static bool idAfter(const std::string& a, const std::string& b);

    [[nodiscard]] const std::string& lastId() const { return lastId_; }
    void setLastId(std::string id) { lastId_ = std::move(id); }
    void advance(const std::string& id) {
        if (idAfter(id, lastId_)) lastId_ = id;
    }
    // Whether the entry's record (its sender and sequence number) is new to this board; false for
    // one already handed over, live or in a history. The log holds each record once where every
    // sender appends through the script, but a log written before it, or a sender of an older
    // library, may hold one twice: the board is never handed it again. Entries without a sequence
    // number are always new.
    bool firstSight(const LogEntry& e);
    // A new session: nothing seen yet.
    void forget() { seen_.clear(); }

    // The live read; the first after joining does not block, so its answer proves the link at once.
    [[nodiscard]] std::vector<std::string> liveCommand(const std::string& logKey, bool block = true) const;

    // What a history delivers: the peers' actions after `deliverAfter` (a screen change drops the
    // selected page's earlier ones), the latest canvas size, and which of our own records the range held.
    class History {
    public:
        History(std::string ownClient, std::string deliverAfter, bool full)
            : own_(std::move(ownClient)), after_(std::move(deliverAfter)), full_(full) {}
        // Whether the entry is new to the board (before that, only our own records matter).
        bool wants(const LogEntry& e);
        void add(const LogEntry& e, const std::string& selectedPage);
        std::vector<std::string> actions;
        std::string size;
        bool screenChanged = false;
        std::map<uint64_t, std::string> own;  // our records in the range: sequence number, entry id
        [[nodiscard]] bool full() const { return full_; }

    private:
        std::string own_, after_;
        bool full_;
    };

private:
    std::string lastId_ = "0-0";
    // Per sender: every sequence number up to `upTo` seen, and those seen above it.
    struct Seen {
        uint64_t upTo = 0;
        std::set<uint64_t> above;
    };
    std::unordered_map<std::string, Seen> seen_;
};

// The page an action envelope belongs to, and the selected page of a status record.
std::string pageOfEnvelope(const std::string& envelopeJson);
std::string selectedPageOfStatus(const std::string& statusJson);
