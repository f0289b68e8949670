#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include "plugins/host_channel.h"
#include "plugins/host_line_reader.h"

// The host channel over a local socket (a socket file, a named pipe on Windows) that only the
// same OS user may open. One host at a time: a second connection gets an error frame and is
// closed. Lines that are not frames are logged, answered with an error frame and dropped; the
// connection stays.
class LocalSocketHostChannel : public QObject, public HostChannel {
    Q_OBJECT
public:
    explicit LocalSocketHostChannel(QObject* parent = nullptr);
    // With a line cap of its own (the fuzzer's, so that its inputs reach the cap).
    explicit LocalSocketHostChannel(qsizetype maxLineBytes, QObject* parent = nullptr);
    ~LocalSocketHostChannel() override;

    // $PELMORA_PLUGIN_SOCKET when set, otherwise "pelmora_plugin".
    [[nodiscard]] static QString defaultServerName();

    // Listens under `name`. A socket left behind by a board that died is removed first; a name
    // that a live board listens on, or that names anything but a socket, is left alone and false
    // is returned (the board then runs without a host).
    bool listen(const QString& name = defaultServerName());
    [[nodiscard]] bool isListening() const { return server_.isListening(); }
    [[nodiscard]] QString fullServerName() const { return server_.fullServerName(); }

    void setCallHandler(CallHandler handler) override;
    bool invokeMethod(const QString& method, const ordered_json& args) override;
    [[nodiscard]] bool hasHost() const override { return host_ != nullptr; }

signals:
    void hostConnected();
    void hostDisconnected();

private:
    // Whether `name` is free, or holds a stale socket (which is removed).
    static bool mayTakeName(const QString& name);
    void onNewConnection();
    void onReadyRead();
    void handleLine(const QByteArray& line);
    void write(const QByteArray& frame);

    QLocalServer server_;
    QPointer<QLocalSocket> host_;
    const qsizetype maxLineBytes_;
    HostLineReader reader_;
    CallHandler handler_;
    qint64 nextCallId_ = 1;
    bool reading_ = false;
};
