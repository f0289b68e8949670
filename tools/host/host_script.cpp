/*
 * Runs a script of commands, sleeps and waits one line at a time and prints what is sent and
 * received. Lines queue up in pending_, and step() works through them until a sleep or a wait
 * blocks it; the timer or a matching callback then clears the block and calls step() again. Once
 * the input has ended and the queue is empty, the calls still open get a last chance to be
 * answered. The result is a code in finished(): 0 for success, 1 for a time-out, 2 for a bad line
 * and 4 when an error came back. One timer serves all three kinds of waiting, and the flags tell
 * which one ran out.
 */
#include "host_script.h"

#include <QRegularExpression>
#include <optional>

#include "mars/mars_host_text.h"
#include "platform/record_text.h"

namespace {
// Writes to `out` only on success, so a caller's default survives a failed try. Empty text, "-5"
// and numbers too large for an int are all refused.
bool isInteger(const QString& text, int* out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= 0) *out = value;
    return ok && value >= 0;
}

QString compact(const ordered_json& value) {
    // Gives one line without indentation and leaves non-ASCII text readable. Invalid UTF-8 is
    // replaced, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}
}  // namespace

// Returns nothing both for a line to skip and for a bad one; only the bad one sets `error`. The
// caller must therefore pass in an empty string and look at it first.
std::optional<HostScript::Line> HostScript::parseLine(const QString& raw, QString* error) {
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith('#')) return std::nullopt;
    const qsizetype space = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString head = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();

    Line line;
    if (head == "sleep") {
        line.kind = Line::Kind::sleep;
        if (!isInteger(rest, &line.ms)) {
            *error = QStringLiteral("sleep needs a number of milliseconds");
            return std::nullopt;
        }
        return line;
    }
    if (head == "wait") {
        line.kind = Line::Kind::wait;
        // Holds unless the line ends in a number.
        line.ms = defaultWaitMs;
        QStringList words = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            *error = QStringLiteral("wait needs a callback name");
            return std::nullopt;
        }
        line.name = words.takeFirst();
        // Cut from the original text, not joined from the words, so that spaces inside the value
        // stay as written.
        QString valueText = rest.mid(line.name.size()).trimmed();
        // A trailing number is the time-out; a lone number too (no callback carries a number).
        int ms = 0;
        // "wait ready a b 200" gives the name "ready", a time-out of 200 and, after cutting three
        // characters and trimming, the value "a b". "wait ready 200" leaves no value.
        if (!words.isEmpty() && isInteger(words.last(), &ms)) {
            line.ms = ms;
            valueText.chop(words.last().size());
            valueText = valueText.trimmed();
        }
        // With no value or "*", line.value stays unset and the wait accepts whatever value the
        // named callback brings.
        if (!valueText.isEmpty() && valueText != "*") {
            // Bare words (a path, say) are taken as text; so is a value past the record limits,
            // which no callback carries.
            std::optional<ordered_json> value =
                RecordText::parse(valueText.toStdString(), RecordText::Limits{}, nullptr);
            line.value = value ? std::move(*value) : ordered_json(valueText.toStdString());
        }
        return line;
    }
    // There is no list of known commands here: a misspelt "slep 5" is sent as the command "slep"
    // with the message "5".
    line.kind = Line::Kind::command;
    line.name = head;
    line.message = rest;
    return line;
}

HostScript::HostScript(SendFn send, PrintFn print, QObject* parent)
    : QObject(parent), send_(std::move(send)), print_(std::move(print)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (sleeping_) {
            // Cleared first, because step() does nothing while it is set.
            sleeping_ = false;
            step();
        } else if (waiting_) {
            print_(QStringLiteral("!! timed out after %1 ms waiting for %2")
                       .arg(waiting_->ms)
                       .arg(waiting_->name));
            finish(1);
        } else if (awaitingAnswers_) {
            QStringList owed;
            for (const auto& [id, command] : unanswered_)
                owed << QStringLiteral("%1 (call %2)").arg(command).arg(id);
            print_(QStringLiteral("!! timed out after %1 ms waiting for the answer to %2")
                       .arg(answerWaitMs_)
                       .arg(owed.join(QStringLiteral(", "))));
            finish(1);
        }
    });
}

void HostScript::appendLine(const QString& text) {
    if (finished_) return;
    pending_.push_back(text);
    // During a sleep or a wait this returns at once, and the line stays queued until the block is
    // lifted.
    step();
}

void HostScript::endInput() {
    inputEnded_ = true;
    step();
}

bool HostScript::matchesWait(const QString& method, const ordered_json& value) const {
    return waiting_ && method == waiting_->name && (!waiting_->value || *waiting_->value == value);
}

void HostScript::onCallback(const QString& method, const ordered_json& value) {
    // Callbacks are printed even after the script has finished, though they no longer change its
    // state.
    print_(QStringLiteral("<- ") + method + ' ' + compact(value));
    if (finished_) return;
    if (matchesWait(method, value)) {
        // Stopped before step(), which may start the same timer for the next line; stopping it
        // afterwards would cancel that one.
        timer_.stop();
        waiting_.reset();
        step();
        return;
    }
    // Kept for a wait line that comes later.
    received_.emplace_back(method, value);
}

void HostScript::onReply(qint64 id) {
    unanswered_.erase(id);
    if (awaitingAnswers_) endWhenAnswered();
}

void HostScript::onError(const ordered_json& id, const QString& code, const QString& message) {
    print_(QStringLiteral("!! error ") + code + QStringLiteral(" (call ") + compact(id) + "): " + message);
    if (finished_) return;
    commandFailed_ = true;
    // An error counts as the answer to its call, so the end does not wait for that call again. An
    // id that is not a number clears no call but still makes the script fail.
    if (id.is_number_integer()) unanswered_.erase(id.get<qint64>());
    if (awaitingAnswers_) endWhenAnswered();
}

void HostScript::endWhenAnswered() {
    if (finished_) return;
    if (unanswered_.empty()) {
        finish(commandFailed_ ? 4 : 0);
    } else if (!awaitingAnswers_) {
        // The timer starts once, when the final wait begins. Later answers do not extend it, so
        // all open calls share one limit.
        awaitingAnswers_ = true;
        timer_.start(answerWaitMs_);
    }
}

void HostScript::step() {
    while (!finished_ && !sleeping_ && !waiting_) {
        if (pending_.empty()) {
            if (inputEnded_) endWhenAnswered();
            return;
        }
        const QString text = pending_.front();
        pending_.pop_front();
        // Blank lines and comments count too, so the number in a message is the line's place among
        // all lines appended.
        ++lineNumber_;
        QString error;
        std::optional<Line> line = parseLine(text, &error);
        if (!error.isEmpty()) {
            print_(QStringLiteral("!! line %1: %2").arg(lineNumber_).arg(error));
            finish(2);
            return;
        }
        if (!line) continue;
        switch (line->kind) {
            case Line::Kind::command: {
                // A wait looks only at callbacks received since the latest command. Clearing
                // before the send keeps those that this command itself brings about.
                received_.clear();
                // A snapshot's picture would flood the output; a session password never shows.
                const QString shown = MarsHostText::redactedMessage(line->message);
                // Only the printed text is shortened: 301 characters show as the first 300 and
                // "...", while send_ below gets the whole message.
                print_(QStringLiteral("-> ") + line->name +
                       (shown.isEmpty()      ? QString()
                        : shown.size() > 300 ? ' ' + shown.left(300) + "..."
                                             : ' ' + shown));
                // An id of 0 means that nothing was sent, so there is no answer to wait for at the
                // end.
                if (const qint64 id = send_(line->name, line->message); id > 0)
                    unanswered_[id] = QStringLiteral("%1 on line %2").arg(line->name).arg(lineNumber_);
                break;
            }
            case Line::Kind::sleep:
                sleeping_ = true;
                // Even "sleep 0" leaves the loop and goes on only when the event loop fires the
                // timer.
                timer_.start(line->ms);
                break;
            case Line::Kind::wait: {
                // Set before the search, because matchesWait() compares against it.
                waiting_ = line;
                // A callback that came before the wait line still counts.
                for (auto it = received_.begin(); it != received_.end(); ++it) {
                    if (matchesWait(it->first, it->second)) {
                        // Everything up to the match is used up. After callbacks A, B and C, a
                        // wait for B leaves only C, so a following wait for A needs a new one.
                        received_.erase(received_.begin(), it + 1);
                        waiting_.reset();
                        break;
                    }
                }
                // If the search found a match, no timer starts and the loop goes straight to the
                // next line.
                if (waiting_) timer_.start(line->ms);
                break;
            }
        }
    }
}

void HostScript::finish(int code) {
    // The first result stands; later calls neither change the code nor emit the signal again.
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    emit finished(code);
}
