/*
 * Moves batches from the log writer to the server and acts on the writer's verdict for each reply.
 * The pump starts a batch once the session is connected, the writer is ready and the due time has
 * come; replies then decide whether to wait, relay the batch to another node or tell the course.
 * The due time holds back only the pump, so a relayed batch leaves at once.
 */
#include "record_sender.h"

#include <algorithm>

using std::chrono::milliseconds;

RecordSender::RecordSender(SessionCourse& course, SessionRoute& route, LogWriter& writer,
                           const LogReader& reader, SessionLife& life, ReplicaAcker& acker,
                           const SessionMember& member)
    : course_(course),
      route_(route),
      writer_(writer),
      reader_(reader),
      life_(life),
      acker_(acker),
      member_(member) {}

void RecordSender::pump(Clock::time_point now) {
    if (!course_.connected() || !link_.ok() || !writer_.ready() || now < due_) return;
    send(link_, false);
}

RecordSender::Clock::time_point RecordSender::nextDue(Clock::time_point by) const {
    // With nothing ready the due time is ignored; it is often already past and would wake the
    // caller for no work.
    return writer_.ready() ? std::min(by, due_) : by;
}

void RecordSender::send(RedisLink& link, bool asking) {
    const auto commands =
        writer_.begin({member_.key("log"), member_.key("status"), member_.client(), member_.key("seqs")},
                      reader_.lastId());
    // ASKING has to come directly ahead of the batch on the same link, or the importing node
    // redirects the batch back.
    if (asking) link.append({"ASKING"}, kAsking);
    for (const auto& c : commands) link.append(c, kTx);
    relayed_ = asking;
    // A failed append breaks the link, so this one check covers the appends as well.
    if (!link.push()) course_.loseLink(link);
}

void RecordSender::onReplies(RedisLink& link) {
    std::vector<std::pair<int, RedisReply>> got;
    const bool ok = link.receive(got);
    for (auto& [tag, reply] : got) {
        // An earlier reply of this batch may have ended or moved the session; the remaining ones
        // no longer matter then.
        if (!course_.connected()) return;
        if (tag == kAsking) {
            if (!reply.isStatus("OK")) {
                course_.fault("ASKING", reply);
                return;
            }
            continue;
        }
        take(reply, &link == &askLink_, Clock::now());
    }
    if (!course_.connected() || ok) return;
    // Losing the ask link costs the session only when the batch in flight went over it. If it
    // drops while idle, or while a batch is on the main link, closing it is enough.
    if (&link == &askLink_ && !(writer_.inFlight() && relayed_))
        askLink_.close();  // only a helper while the slot migrates
    else
        course_.loseLink(link);
}

void RecordSender::take(const RedisReply& reply, bool relayed, Clock::time_point now) {
    // Kept to notice partial progress: if 10 was stored before and 11 is after a refusal, 11 still
    // goes to the acker.
    const uint64_t before = writer_.lastStored();
    const auto verdict = writer_.take(reply);
    // A batch refused from one of its records on stored those before it.
    if (verdict != LogWriter::Verdict::more && verdict != LogWriter::Verdict::stored &&
        writer_.lastStored() != before)
        acker_.stored(writer_.lastStored(), relayed);
    if (!course_.connected()) return;
    switch (verdict) {
        case LogWriter::Verdict::more:
            return;
        case LogWriter::Verdict::stored:
            life_.wrote(now);
            acker_.stored(writer_.lastStored(), relayed);
            return;
        case LogWriter::Verdict::tryAgain:
            due_ = now + SessionRoute::kTryAgain;
            return;
        case LogWriter::Verdict::redirect: {
            // The redirect is read against the node that sent it, which for a relayed batch is the
            // importing one.
            const auto turn =
                route_.redirected(writer_.reason(), relayed ? askLink_.endpoint() : link_.endpoint());
            if (turn.kind == SessionRoute::Turn::Kind::moved) {
                course_.follow("the session's slot moved to " + turn.to.address());
                return;
            }
            // A relayed batch that is redirected with ASK again is not chased further; after the
            // pause the pump starts over on the main link.
            if (relayed || turn.kind != SessionRoute::Turn::Kind::ask) {
                due_ = now + SessionRoute::kTryAgain;  // a migration between states: a moment later
                return;
            }
            // Exactly the redirected batch goes to the importing node, after ASKING, in order.
            if (!askLink_.ok() || !(askLink_.endpoint() == turn.to)) {
                const auto deadline = now + milliseconds(SessionCourse::kLinkMs);
                RedisLink::Limit limit(deadline);
                if (askLink_.connect(turn.to, member_.linkName("askw"), deadline) != RedisLink::Login::ok) {
                    course_.loseLink(askLink_);
                    return;
                }
            }
            send(askLink_, true);
            return;
        }
        case LogWriter::Verdict::refused:
            course_.judge(writer_.reason());
            return;
        case LogWriter::Verdict::fault:
            course_.lose(writer_.reason(), SessionCourse::Trouble::network);
            return;
    }
}

void RecordSender::drop() {
    // Closing first discards the replies still due, so none of the old batch can reach the writer
    // after it is told.
    link_.close();
    askLink_.close();
    writer_.linkLost();
}
