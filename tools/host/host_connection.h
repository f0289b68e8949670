#pragma once

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/json_qstring.h"
#include "plugins/host_line_reader.h"

// The host's side of the board's channel: connects by socket name (retrying while the board
// starts), sends commands as calls and hands on every callback the board sends.
class HostConnection : public QObject {
    Q_OBJECT
public:
    explicit HostConnection(QObject* parent = nullptr);

    // Tries every 100 ms until connected or `timeoutMs` passed (then connectFailed).
    void connectTo(const QString& socketName, int timeoutMs = 5000);
    [[nodiscard]] bool isConnected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    [[nodiscard]] QString socketName() const { return name_; }

    // Sends {"type": type, "message": message}; returns the call's id (0 when not connected).
    qint64 sendCommand(const QString& type, const QString& message);

signals:
    void connected();
    void connectFailed(const QString& reason);
    void disconnected();
    void callbackReceived(const QString& method, const ordered_json& message);
    // An error frame from the board (a refused command or frame).
    void errorReceived(const ordered_json& id, const QString& code, const QString& message);

private:
    void tryConnect();
    void onReadyRead();
    void handleLine(const QByteArray& line);

    QLocalSocket socket_;
    HostLineReader reader_;
    QTimer retry_;
    QElapsedTimer elapsed_;
    QString name_;
    int timeoutMs_ = 0;
    qint64 nextId_ = 1;
};
