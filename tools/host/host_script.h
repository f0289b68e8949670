#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "platform/json_qstring.h"

// The host tool's script mode. Lines arrive one by one (from a file or as standard input is read):
//   TYPE [MESSAGE-JSON]                  send a command (the rest of the line is its message text)
//   wait CALLBACK [VALUE] [TIMEOUT_MS]   wait for a callback (with that JSON value) up to the time-out
//   sleep MS                             pause
//   # ...                                comment; blank lines are skipped
// A wait matches the first such callback received after the last command was sent. Running on
// when a wait times out would only pile later failures on the first, so the script stops with 1.
// Every command is answered by the board (a reply, or an error frame when it failed); at the end
// of the input the script waits for the answers still owed, so the last command's failure is not
// lost, and ends with 4 when any command failed.
class HostScript : public QObject {
    Q_OBJECT
public:
    struct Line {
        enum class Kind { command = 0, wait = 1, sleep = 2 };
        Kind kind = Kind::command;
        QString name;  // command type or awaited callback
        QString message;
        std::optional<ordered_json> value;
        int ms = 0;
    };

    static constexpr int defaultWaitMs = 10000;
    // How long the end of the input waits for the answers still owed, unless set otherwise.
    static constexpr int defaultAnswerWaitMs = 10000;

    // Reads one line; nothing for comments and blank lines. A line it cannot read sets `error`.
    [[nodiscard]] static std::optional<Line> parseLine(const QString& text, QString* error);

    // Sends a command and returns the id of its call (0 when it could not be sent).
    using SendFn = std::function<qint64(const QString& type, const QString& message)>;
    using PrintFn = std::function<void(const QString& text)>;

    HostScript(SendFn send, PrintFn print, QObject* parent = nullptr);

    void appendLine(const QString& text);
    // No more lines will come; the script finishes after the ones it holds.
    void endInput();
    // Every callback from the board, whether or not a wait is running.
    void onCallback(const QString& method, const ordered_json& value);
    // The board's answers: a reply (the command was taken) or an error frame (it failed, or the
    // board refused a frame; `id` is null when the board could not tell which).
    void onReply(qint64 id);
    void onError(const ordered_json& id, const QString& code, const QString& message);
    [[nodiscard]] bool isFinished() const { return finished_; }
    void setAnswerWaitMs(int ms) { answerWaitMs_ = ms; }

signals:
    // 0 after the last line with every command answered, 1 when a wait or the answers timed out,
    // 2 when a line could not be read, 4 when the board answered a command with an error.
    void finished(int exitCode);

private:
    void step();
    void finish(int code);
    // At the end of the input: done once no answer is owed, else waits for them (up to
    // answerWaitMs_).
    void endWhenAnswered();
    bool matchesWait(const QString& method, const ordered_json& value) const;

    SendFn send_;
    PrintFn print_;
    std::deque<QString> pending_;
    std::deque<std::pair<QString, ordered_json>> received_;
    std::optional<Line> waiting_;
    QTimer timer_;
    // Commands whose answer has not come: call id -> the command and its line.
    std::map<qint64, QString> unanswered_;
    int answerWaitMs_ = defaultAnswerWaitMs;
    bool sleeping_ = false;
    bool awaitingAnswers_ = false;
    bool commandFailed_ = false;
    bool inputEnded_ = false;
    bool finished_ = false;
    int lineNumber_ = 0;
};
