#pragma once

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/json_qstring.h"
#include "plugins/host_line_reader.h"

// The host's side of the board's channel: connects by socket name (retrying while the board
// starts), sends commands as calls and hands on every callback the board sends. The socket's name
// lies in a folder every user may write, so another user could take it first: a board that does
// not run as our own user is refused (connectFailed), before anything is sent to it.
class HostConnection : public QObject {
    Q_OBJECT
public:
    explicit HostConnection(QObject* parent = nullptr);

    // Tries every 100 ms until connected or `timeoutMs` passed (then connectFailed); a negative
    // `timeoutMs` tries until giveUp.
    void connectTo(const QString& socketName, int timeoutMs = 5000);
    // Stops trying and says why (connectFailed); nothing once connected.
    void giveUp(const QString& reason);
    [[nodiscard]] bool isConnecting() const { return elapsed_.isValid(); }
    // Connected to a board of our own user.
    [[nodiscard]] bool isConnected() const {
        return trusted_ && socket_.state() == QLocalSocket::ConnectedState;
    }
    [[nodiscard]] QString socketName() const { return name_; }

    // The user the board must run as; our own effective user unless a test says otherwise.
    void setExpectedPeerUid(qint64 uid) { expectedUid_ = uid; }

    // Sends {"type": type, "message": message}; returns the call's id (0 when not connected).
    qint64 sendCommand(const QString& type, const QString& message);

signals:
    void connected();
    void connectFailed(const QString& reason);
    void disconnected();
    void callbackReceived(const QString& method, const ordered_json& message);
    // The board took the command of call `id`.
    void replyReceived(qint64 id);
    // An error frame from the board (a refused command or frame).
    void errorReceived(const ordered_json& id, const QString& code, const QString& message);

private:
    void tryConnect();
    void onSocketConnected();
    // Why the board at the other end may not be trusted, or empty.
    [[nodiscard]] QString peerProblem() const;
    void onReadyRead();
    void handleLine(const QByteArray& line);

    QLocalSocket socket_;
    HostLineReader reader_;
    QTimer retry_;
    QElapsedTimer elapsed_;
    QString name_;
    int timeoutMs_ = 0;
    qint64 nextId_ = 1;
    qint64 expectedUid_ = -1;
    // Set once the board's user was checked; nothing is read or sent before.
    bool trusted_ = false;
};
