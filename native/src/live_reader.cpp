/*
 * Keeps at most one read of the log outstanding and turns its answer into board events. pump()
 * sends through arm() once due_ has passed; onReplies() hands the answer to take(), which clears
 * armed_ and sets due_ for the next read. Where take() returns false the session was told and due_
 * stays as it was, so reading starts afresh through drop() and resume().
 */
#include "live_reader.h"

#include <algorithm>

using std::chrono::milliseconds;

LiveReader::LiveReader(SessionCourse& course, SessionRoute& route, LogReader& reader, SessionCopy& copy,
                       SessionLife& life, const BoardPort& board, const SessionMember& member)
    : course_(course),
      route_(route),
      reader_(reader),
      copy_(copy),
      life_(life),
      board_(board),
      member_(member) {}

void LiveReader::pump(Clock::time_point now) {
    if (!armed_ && now >= due_) arm(now);
}

LiveReader::Clock::time_point LiveReader::nextDue(Clock::time_point by) const {
    // While a read is out, due_ belongs to the round before it, so only the caller's own bound
    // counts.
    return armed_ ? by : std::min(by, due_);
}

void LiveReader::arm(Clock::time_point now) {
    RedisLink& link = importing_ ? askLink_ : link_;
    // The second link is kept as long as it is up and points at the same node; an ASK naming
    // another node reconnects it.
    if (importing_ && (!askLink_.ok() || !(askLink_.endpoint() == *importing_))) {
        const auto deadline = now + milliseconds(SessionCourse::kLinkMs);
        RedisLink::Limit limit(deadline);
        if (askLink_.connect(*importing_, member_.linkName("askr"), deadline) != RedisLink::Login::ok) {
            course_.loseLink(askLink_);
            return;
        }
    }
    // ASKING covers only the next command on its connection, so it precedes each read there, and
    // its tag keeps its OK apart from the read's reply.
    if (importing_) link.append({"ASKING"}, kAsking);
    link.append(reader_.liveCommand(member_.key("log"), proven_), kRead);
    if (!link.push()) {
        course_.loseLink(link);
        return;
    }
    armed(now);
}

void LiveReader::armed(Clock::time_point at) {
    armed_ = true;
    armedAt_ = at;
}

void LiveReader::onReplies(RedisLink& link) {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = link.receive(got);
    for (auto& [tag, reply] : got) {
        if (!course_.connected()) return;
        if (tag == kAsking) {
            if (!reply.isStatus("OK")) {
                course_.fault("ASKING", reply);
                return;
            }
            continue;
        }
        if (!take(reply, link.endpoint(), Clock::now())) return;
    }
    // Replies that arrived before the link broke are handled first, the loss told after them.
    if (course_.connected() && !ok) course_.loseLink(link);
}

bool LiveReader::take(const RedisReply& reply, const RedisEndpoint& asked, Clock::time_point now) {
    armed_ = false;
    if (reply.isError()) {
        const std::string error = reply.error();
        const auto kind = classifyError(error);
        if (kind == RedisFailure::redirect) {
            const auto turn = route_.redirected(error, asked);
            if (turn.kind == SessionRoute::Turn::Kind::moved) {
                course_.follow("the session's slot moved to " + turn.to.address());
                return false;
            }
            // Stays set until drop(), so later reads go there too.
            importing_ = turn.to;  // the log went ahead to the importing node: read it there
            due_ = now;
        } else if (kind == RedisFailure::tryAgain) {
            due_ = now + SessionRoute::kTryAgain;
        } else {
            course_.judge(error);
            return false;
        }
        return true;
    }
    auto entries = LogReader::liveEntries(reply);
    if (!entries) {
        course_.fault("XREAD", reply);
        return false;
    }
    // Taken before proven_ changes below: arm() chose blocking by the same flag.
    const bool blocked = proven_;
    if (!proven_) {
        proven_ = true;
        life_.read(now);
    }
    for (LogEntry& e : *entries) {
        // The position moves even for an entry skipped below, or the next read would fetch it
        // again.
        reader_.setLastId(e.id);
        if (!reader_.firstSight(e)) continue;  // a record the log holds twice is handed over once
        copy_.absorb(e);
        // Our own entries still reach the copy, but not the board.
        if (e.from != member_.client()) board_.event(e.kind, e.json);
    }
    // A block that came back at once with nothing is not repeated without a pause.
    const bool early =
        blocked && entries->empty() && now - armedAt_ < milliseconds(LogReader::kLiveBlockMs / 2);
    // An empty answer 300 ms after sending is early (under 1000 ms), so the next read waits until
    // 2000 ms after that sending; one after 1900 ms is followed at once.
    due_ = early ? armedAt_ + milliseconds(LogReader::kLiveBlockMs) : now;
    return true;
}

void LiveReader::drop() {
    link_.close();
    askLink_.close();
    armed_ = false;
    // Makes the next first read non-blocking again; the position in the log lives in reader_ and
    // survives.
    proven_ = false;
    importing_.reset();
}
