/*
 * Brings a board into its session in a fixed order: the seeder's check, the members' versions,
 * then the history. Each step returns false on failure and ends the join, and a first join that
 * fails in one of them stays a first join when tried again. Log entries come in pages through
 * readRange() and pass the reader, the copy and a History before the board gets them in one call.
 * The ids and the joined flag decide how much is read.
 */
#include "session_join.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kStatusWaitMs = 2000;

}  // namespace

SessionJoin::SessionJoin(SessionCourse& course, CommandLink& commands, SessionSeeder& seeder,
                         NoticeListener& notices, const SessionMember& member, SessionLife& life,
                         LogWriter& writer, LogReader& reader, SessionCopy& copy, const BoardPort& board)
    : course_(course),
      commands_(commands),
      seeder_(seeder),
      notices_(notices),
      member_(member),
      life_(life),
      writer_(writer),
      reader_(reader),
      copy_(copy),
      board_(board) {}

bool SessionJoin::join(bool silent) {
    // True until a join has delivered its history, and again after clear(); such a join reads the
    // whole log whatever the reader's last id is.
    const bool first = !joined_;
    // Stream ids start at 0-1, so every entry lies after 0-0.
    std::string deliverAfter = first ? "0-0" : reader_.lastId();
    std::string scanFrom = writer_.uncertainFrom().value_or(deliverAfter);
    if (!seeder_.check(deliverAfter, scanFrom) || !publishVersions() ||
        !deliverHistory(first, silent, scanFrom, deliverAfter))
        return false;
    joined_ = true;
    // A joining participant needs the owner's canvas size (and status, if none is stored).
    if (first && !member_.owner() && !askedForStatus_ && !notices_.publish("requestStatus", "")) return false;
    return true;
}

void SessionJoin::clear() {
    joined_ = false;
    askedForStatus_ = false;
}

std::optional<SessionJoin::Versions> SessionJoin::versionsOf(const RedisReply& members, const std::string& me,
                                                             int version) {
    // HGETALL answers with a flat list of field, value, field, value, so an odd count cannot be
    // one.
    if (!members.isArray() || members.size() % 2) return std::nullopt;
    Versions out;
    for (std::size_t i = 0; i + 1 < members.size(); i += 2) {
        const auto client = RedisReply::bulkOf(members.at(i));
        const auto value = RedisReply::bulkOf(members.at(i + 1));
        if (!client || !value) return std::nullopt;
        if (*client == me) continue;
        // A value that is not the expected JSON is skipped and does not fail the join. A missing
        // version counts as 1 and a missing role as participant. With our version 2, an owner at 3
        // sets newerOwner, a participant at 3 sets nothing, and any peer at 1 sets older.
        try {
            const auto peer = nlohmann::json::parse(*value);
            const int theirs = peer.value("version", 1);
            if (theirs < version) out.older = true;
            if (peer.value("role", 1) == 0 && theirs > version) out.newerOwner = true;
        } catch (...) {
        }
    }
    return out;
}

bool SessionJoin::publishVersions() {
    const nlohmann::json me{
        {"role", member_.role()}, {"version", member_.version()}, {"number", member_.number()}};
    // Written before the members are read: of two boards joining at the same moment, at least one
    // then sees the other.
    if (!commands_.integer({"HSET", member_.key("members"), member_.client(), me.dump()})) return false;
    // Only the owner's connection may end the session for everyone.
    if (member_.owner()) {
        if (!commands_.ok({"SET", member_.key("owner"), member_.client()})) return false;
        notices_.setOwner(member_.client());
    } else {
        // The outer optional is empty when the command failed, the inner one when no owner is
        // stored; the latter is no failure and passes on an empty id.
        const auto owner = commands_.text({"GET", member_.key("owner")});
        if (!owner) return false;
        notices_.setOwner(owner->value_or(""));
    }
    const auto all = commands_.call({"HGETALL", member_.key("members")});
    if (!all) return false;
    if (all->isError()) {
        course_.judge(all->error());
        return false;
    }
    const auto versions = versionsOf(*all, member_.client(), member_.version());
    if (!versions) return course_.fault("HGETALL", *all);
    if (versions->older) life_.tell(23);
    if (versions->newerOwner) life_.tell(24);
    return true;
}

std::optional<std::optional<std::string>> SessionJoin::status() {
    return commands_.text({"GET", member_.key("status")});
}

// Picks the earlier of the two ids, so that neither missed entries nor records of unknown fate are
// left out. With scanFrom 5-0 and deliverAfter 9-0 the range starts at "(5-0", where the bracket
// excludes 5-0 itself. "-" is returned bare because Redis takes no bracket before it.
std::string SessionJoin::historyStart(bool full, const std::string& scanFrom,
                                      const std::string& deliverAfter) {
    if (full || scanFrom == "-") return "-";
    return "(" + (LogReader::idAfter(scanFrom, deliverAfter) ? deliverAfter : scanFrom);
}

bool SessionJoin::readRange(const std::string& start, const std::function<void(LogEntry&)>& each) {
    std::string from = start;
    const std::string count = std::to_string(LogReader::kPage);
    for (;;) {
        const auto reply = commands_.call({"XRANGE", member_.key("log"), from, "+", "COUNT", count});
        if (!reply) return false;
        if (reply->isError()) {
            course_.judge(reply->error());
            return false;
        }
        auto entries = LogReader::entries(reply->raw());
        if (!entries) return course_.fault("XRANGE", *reply);
        for (LogEntry& e : *entries) each(e);
        // A short page is the last one. A log that ends exactly on a page boundary costs one more
        // read, which comes back empty and ends here.
        if (entries->size() < std::size_t(LogReader::kPage)) return true;
        // Reached only after a full page, so back() exists. The bracket keeps that entry from
        // being read twice.
        from = "(" + entries->back().id;
    }
}

bool SessionJoin::deliverHistory(bool full, bool silent, const std::string& scanFrom,
                                 const std::string& deliverAfter) {
    if (full && !member_.owner()) {
        // Without a stored status the joiner would put every action on a page of its own that the
        // owner's first status then removes: ask the owner and wait a little.
        auto stored = status();
        if (!stored) return false;
        if (!*stored) {
            // Set here so that join() does not send the same request a second time at its end.
            askedForStatus_ = true;
            if (!notices_.publish("requestStatus", "")) return false;
            // Bounded at 2 s with a look about every 50 ms, some 40 at most. When no status
            // arrives in time the join goes on without one.
            const auto until = Clock::now() + milliseconds(kStatusWaitMs);
            while (Clock::now() < until) {
                if (!course_.pause(50)) {
                    course_.lose("given up: the session is ending", SessionCourse::Trouble::network);
                    return false;
                }
                stored = status();
                if (!stored) return false;
                if (*stored) break;
            }
        }
    }
    LogReader::History history(member_.client(), deliverAfter, full);
    // The range may start before deliverAfter to find our own uncertain records, so entries the
    // board already has can turn up here and must be filtered out.
    const bool ok = readRange(historyStart(full, scanFrom, deliverAfter), [&](LogEntry& e) {
        if (!history.wants(e)) return;  // applied before: only our own records mattered
        reader_.setLastId(e.id);
        if (!reader_.firstSight(e)) return;  // a record the log holds twice is handed over once
        copy_.absorb(e);
        // Must follow absorb(), so that the selected page passed on already takes this entry into
        // account.
        history.add(e, copy_.selectedPage());
    });
    if (!ok) return false;
    reader_.advance(deliverAfter);
    // Of the records whose fate was unknown, exactly those the log holds (in order) are stored.
    if (writer_.uncertain() > 0 || writer_.withdrawn() > 0) {
        if (const std::size_t found = writer_.settle(history.own))
            board_.log("[mars] " + std::to_string(found) +
                       " record(s) the server already had are not sent again");
        if (const std::size_t behind = writer_.overtaking())
            board_.log("[mars] " + std::to_string(behind) +
                       " record(s) in the log ahead of an earlier one of ours go again after it");
    } else {
        writer_.settle({});
    }

    // Read after the range: a status written meanwhile is in it or arrives live; never lost.
    const auto latest = status();
    if (!latest) return false;

    // Sent ahead of the early returns below, so a changed canvas size reaches the board even when
    // no history follows.
    if (!history.size.empty()) board_.event("updateCanvasSize", history.size);
    if (full && history.actions.empty() && !*latest)
        return true;  // nothing shared yet: keep the joiner's page
    if (!full && history.screenChanged) board_.event("changeScreenSource", "");
    // After a moved slot the board has everything already unless something came meanwhile.
    if (silent && !full && history.actions.empty() && !history.screenChanged) return true;
    // Also reached without actions, for instance on a first join that found a stored status.
    board_.history(history.actions, *latest, full);
    return true;
}
