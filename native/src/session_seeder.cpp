#include "session_seeder.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kSeedBatch = 500;  // entries per round trip
constexpr int kOwnerGraceMs = 3000;      // a participant leaves re-seeding to the owner this long
constexpr int kSeedWaitMs = 30000;

}  // namespace

SessionSeeder::SessionSeeder(SessionCourse& course, CommandLink& commands, const SessionMember& member,
                             const SessionCopy& copy, LogWriter& writer, LogReader& reader,
                             const ReplicaAcker& acker, const BoardPort& board)
    : course_(course),
      commands_(commands),
      member_(member),
      copy_(copy),
      writer_(writer),
      reader_(reader),
      acker_(acker),
      board_(board) {}

std::optional<std::string> SessionSeeder::seedOf(const std::string& epoch, const std::string& seeded) {
    const auto space = seeded.find(' ');
    if (epoch.empty() || space == std::string::npos || seeded.substr(0, space) != epoch) return std::nullopt;
    return seeded.substr(space + 1);
}

bool SessionSeeder::check(std::string& deliverAfter, std::string& scanFrom) {
    // The first board of a session marks it; a later one learns the mark.
    if (epoch_.empty() &&
        !commands_.setIfNone({"SET", member_.key("epoch"), SessionMember::randomId(), "NX"}))
        return false;
    const auto current = commands_.text({"GET", member_.key("epoch")});
    if (!current) return false;
    const std::string epoch = current->value_or(std::string());
    if (epoch_.empty()) {
        epoch_ = epoch;
        return true;
    }
    if (epoch == epoch_) return true;

    // The server no longer holds what we applied. Someone may have put it back already.
    std::string seededId;
    if (!epoch.empty() && waitForSeed(seededId, 0)) {
        board_.log(
            "[mars] the server had lost the session; another board re-seeded it, reading on from there");
    } else {
        if (!commands_.link().ok()) return false;
        board_.log("[mars] the server lost the session (its epoch key is gone or new): re-seeding it");
        if (!reseed(seededId)) return false;
    }
    // Ids of the old log mean nothing in the new one, whose server's clock may run behind.
    deliverAfter = seededId;
    reader_.setLastId(seededId);
    scanFrom = "-";  // which of our own records the new log holds
    writer_.logReplaced();
    return true;
}

bool SessionSeeder::waitForSeed(std::string& seededId, int timeoutMs) {
    const auto until = Clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const auto epoch = commands_.text({"GET", member_.key("epoch")});
        if (!epoch) return false;
        const auto seeded = commands_.text({"GET", member_.key("seeded")});
        if (!seeded) return false;
        const std::string e = epoch->value_or("");
        if (const auto id = seedOf(e, seeded->value_or(""))) {
            seededId = *id;
            epoch_ = e;
            return true;
        }
        if (Clock::now() >= until || !course_.pause(100)) return false;
    }
}

bool SessionSeeder::reseed(std::string& seededId) {
    if (!member_.owner() && waitForSeed(seededId, kOwnerGraceMs)) {
        board_.log("[mars] another board re-seeded the session");
        return true;
    }
    if (!commands_.link().ok()) return false;
    const auto locked =
        commands_.setIfNone({"SET", member_.key("seedlock"), member_.client(), "NX", "PX", "60000"});
    if (!locked) return false;
    if (!*locked) {
        if (waitForSeed(seededId, kSeedWaitMs)) {
            board_.log("[mars] another board re-seeded the session");
            return true;
        }
        if (commands_.link().ok())
            course_.lose("the board re-seeding the session did not finish", SessionCourse::Trouble::network);
        return false;
    }

    // Status, canvas size, then every action in the order the log had them, each under its
    // sender's id and number, so every sender recognises its own.
    const auto all = copy_.inSeedOrder();
    if (copy_.status() && !commands_.ok({"SET", member_.key("status"), copy_.status()->json})) return false;
    // Through the append script, so the new log knows each sender's last record as the old one did.
    const LogWriter::Keys keys{member_.key("log"), member_.key("status"), member_.client(), member_.key("seqs")};
    std::string last = "0-0";
    for (std::size_t i = 0; i < all.size(); i += kSeedBatch) {
        const std::vector<const LogEntry*> chunk(all.begin() + long(i),
                                                 all.begin() + long(std::min(all.size(), i + kSeedBatch)));
        const auto reply = commands_.call(LogWriter::appendCommand(keys, {}, chunk));
        if (!reply) return false;
        const auto got = LogWriter::appended(*reply, chunk.size());
        if (!got) return course_.fault("the append", *reply);
        if (got->failure) {
            course_.judge(*got->failure);
            return false;
        }
        for (std::size_t k = 0; k < reply->size(); ++k)
            if (const auto id = RedisReply::bulkOf(reply->at(k))) last = *id;
    }
    if (acker_.replicas() > 0 && !commands_.integer({"WAIT", "1", std::to_string(ReplicaAcker::kWaitMs)}))
        return false;
    const std::string epoch = SessionMember::randomId();
    if (!commands_.ok({"SET", member_.key("epoch"), epoch}) ||
        !commands_.ok({"SET", member_.key("seeded"), epoch + " " + last}) ||
        !commands_.integer({"DEL", member_.key("seedlock")}))
        return false;
    epoch_ = epoch;
    seededId = last;
    board_.log("[mars] re-seeded the session with " + std::to_string(copy_.actions()) + " action(s)" +
               (copy_.status() ? " and the status" : ""));
    return true;
}
