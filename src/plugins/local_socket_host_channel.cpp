/*
 * Carries the host channel over a QLocalServer, with one socket at a time in host_. Bytes go from
 * onReadyRead through reader_, which cuts them into lines, to handleLine, which parses a frame and
 * passes a call to handler_ together with a responder for its answer. Everything runs from Qt's
 * signals, so a handler that spins the event loop can see a host leave or another arrive before it
 * returns; the guarded pointers and the reading_ flag exist for that. Listening first checks that
 * the name is free.
 */
#include "plugins/local_socket_host_channel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "platform/wb_log.h"
#include "plugins/host_frame_codec.h"

LocalSocketHostChannel::LocalSocketHostChannel(QObject* parent)
    : LocalSocketHostChannel(HostFrameCodec::maxLineBytes, parent) {}

LocalSocketHostChannel::LocalSocketHostChannel(qsizetype maxLineBytes, QObject* parent)
    : QObject(parent), maxLineBytes_(maxLineBytes), reader_(maxLineBytes) {
    // Set before any listen, because the socket's access rights are applied when listening starts.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalSocketHostChannel::onNewConnection);
}

LocalSocketHostChannel::~LocalSocketHostChannel() {
    // Closed while the members still exist, since the disconnected handler reads and clears host_.
    if (host_) host_->abort();
    server_.close();
}

QString LocalSocketHostChannel::defaultServerName() {
    const QString fromEnv = qEnvironmentVariable("PELMORA_PLUGIN_SOCKET");
    return fromEnv.isEmpty() ? QStringLiteral("pelmora_plugin") : fromEnv;
}

bool LocalSocketHostChannel::listen(const QString& name) {
    if (!mayTakeName(name)) return false;
    if (server_.listen(name)) {
        WbLog::log(QStringLiteral("---f host channel listening: ") + server_.fullServerName());
        return true;
    }
    WbLog::log(QStringLiteral("---f host channel cannot listen on ") + name + QStringLiteral(": ") +
               server_.errorString());
    return false;
}

bool LocalSocketHostChannel::mayTakeName(const QString& name) {
    // Listening with access options replaces whatever file is in the way, a live board's socket or
    // somebody's document too; so look first, and remove only a socket nobody answers on.
#ifdef Q_OS_UNIX
    const QString path =
        name.startsWith(QLatin1Char('/')) ? name : QDir::tempPath() + QLatin1Char('/') + name;
    // lstat looks at the name itself, so a symbolic link is refused as not a socket, even when it
    // points to one. ENOENT is the only failure that means the name is free; any other leaves the
    // question open and gives false.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT) return true;
        WbLog::log(QStringLiteral("---f host channel cannot look at ") + path + QStringLiteral(": ") +
                   QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(", no host"));
        return false;
    }
    if (!S_ISSOCK(st.st_mode)) {
        WbLog::log(
            QStringLiteral("---f host channel name taken by something that is not a socket, no host: ") +
            path);
        return false;
    }
#endif
    // The file type alone cannot tell a live socket from a stale one, so try to connect. This
    // blocks the caller for up to 300 ms.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(300)) {
        probe.abort();
        WbLog::log(QStringLiteral("---f host channel name in use by another board, no host: ") + name);
        return false;
    }
#ifdef Q_OS_UNIX
    // Only a refusal says nobody listens; a socket we may not open is somebody else's.
    if (probe.error() != QLocalSocket::ConnectionRefusedError) {
        WbLog::log(QStringLiteral("---f host channel socket not ours or not answering, no host: ") + path +
                   QStringLiteral(": ") + probe.errorString());
        return false;
    }
#endif
    // Left behind by a board that ended without closing it.
    QLocalServer::removeServer(name);
    return true;
}

void LocalSocketHostChannel::setCallHandler(CallHandler handler) { handler_ = std::move(handler); }

bool LocalSocketHostChannel::invokeMethod(const QString& method, const ordered_json& args) {
    if (!host_) {
        WbLog::log(QStringLiteral("---f no host, callback dropped: ") + method);
        return false;
    }
    // Ids start at 1 and run on from one host to the next; a callback dropped above uses none.
    write(HostFrameCodec::call(nextCallId_++, method, args));
    return true;
}

void LocalSocketHostChannel::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (host_) {
            WbLog::log(QStringLiteral("---f second host refused"));
            // The id is null because this frame answers no call. disconnectFromServer lets the
            // queued bytes go out before it closes, and deleteLater is connected ahead of it
            // because the disconnect may complete at once.
            socket->write(HostFrameCodec::error(nullptr, QStringLiteral("busy"),
                                                QStringLiteral("another host is connected")));
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            continue;
        }
        host_ = socket;
        // A fresh reader, so that half a line left by the previous host is not joined to the first
        // line of this one.
        reader_ = HostLineReader(maxLineBytes_);
        connect(socket, &QLocalSocket::readyRead, this, &LocalSocketHostChannel::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (host_ == socket) {
                // Cleared before the signal, so that hasHost() is already false for its receivers.
                host_ = nullptr;
                WbLog::log(QStringLiteral("---f host disconnected"));
                emit hostDisconnected();
            }
            socket->deleteLater();
        });
        WbLog::log(QStringLiteral("---f host connected"));
        emit hostConnected();
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0) onReadyRead();
    }
}

void LocalSocketHostChannel::onReadyRead() {
    // A command that spins the event loop must not read the next frame inside this one.
    if (reading_) return;
    reading_ = true;
    // A readyRead ignored while reading_ is set loses nothing: the bytes stay in the socket, and
    // this condition finds them after the current chunk.
    while (host_ && host_->bytesAvailable() > 0) {
        // One chunk can hold many lines, and handling one of them may let another host take over.
        // The rest of the chunk belongs to the old socket and is skipped once host_ points to a
        // different one.
        QPointer<QLocalSocket> socket = host_;
        const QByteArray bytes = socket->readAll();
        reader_.feed(
            bytes,
            [this, &socket](const QByteArray& line) {
                if (socket == host_) handleLine(line);
            },
            [this] {
                // A cap of 16777216 leaves no remainder and is logged as 16 MiB; a cap of 1000 is
                // logged as 1000 bytes.
                const bool mebibytes = maxLineBytes_ % (1 << 20) == 0;
                WbLog::log(QStringLiteral("---f host frame longer than %1 dropped")
                               .arg(mebibytes ? QStringLiteral("%1 MiB").arg(maxLineBytes_ >> 20)
                                              : QStringLiteral("%1 bytes").arg(maxLineBytes_)));
                write(HostFrameCodec::error(nullptr, QStringLiteral("tooLong"),
                                            QStringLiteral("frame longer than %1 bytes").arg(maxLineBytes_)));
            });
    }
    reading_ = false;
}

void LocalSocketHostChannel::handleLine(const QByteArray& line) {
    // Blank lines are passed over without a log entry or an error frame.
    if (line.trimmed().isEmpty()) return;
    HostFrameCodec::ParseResult parsed = HostFrameCodec::parse(line);
    if (!parsed.frame) {
        WbLog::log(QStringLiteral("---f bad host frame dropped: ") + parsed.error);
        write(HostFrameCodec::error(parsed.id, QStringLiteral("badFrame"), parsed.error));
        return;
    }
    // Replies and errors answer our callbacks, which wait for nothing.
    if (parsed.frame->kind != HostFrame::Kind::call) return;

    // Copied into the responder, which can outlive the parsed frame.
    const ordered_json id = parsed.frame->id;
    // The answer may come after this call returns (a command that answers when done, held back
    // behind a join): it goes to the host that asked, and only while that host is connected.
    auto answered = std::make_shared<bool>(false);
    HostChannel::Responder respond = [self = QPointer<LocalSocketHostChannel>(this),
                                      asker = QPointer<QLocalSocket>(host_), id, answered](const HostReply& reply) {
        // The first answer wins. The catch blocks below rely on this: their ok reaches the host
        // only if the handler threw before it had answered.
        if (std::exchange(*answered, true)) return;
        if (!self || !asker || self->host_ != asker) return;
        if (reply.errorCode)
            asker->write(HostFrameCodec::error(id, *reply.errorCode, reply.errorMessage));
        else
            asker->write(HostFrameCodec::reply(id, nullptr));
        // The host hears back before the command runs.
        asker->flush();
    };
    if (!handler_) {
        respond(
            HostReply::error(QStringLiteral("notReady"), QStringLiteral("the board takes no commands yet")));
        return;
    }
    try {
        // Moved: a snapshot's args hold its picture.
        handler_(HostCall{parsed.frame->method, std::move(parsed.frame->args)}, respond);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("An error occurred: ") + QString::fromUtf8(e.what()));
        respond(HostReply::ok());
    } catch (...) {
        WbLog::log(QStringLiteral("An error occurred: unknown error in a host call"));
        respond(HostReply::ok());
    }
}

void LocalSocketHostChannel::write(const QByteArray& frame) {
    if (host_) host_->write(frame);
}
