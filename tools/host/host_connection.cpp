/*
 * Connects to a board over a local socket, checks who answers, and then turns the lines it
 * receives into signals. Two fields carry the state: elapsed_ is valid while a connection is being
 * sought, and trusted_ is true once the peer has passed the check. connectTo() starts the clock,
 * each try begins with a clean socket and reader, and either success or giveUp() stops the clock.
 * The handlers for data, errors and loss look at these fields first, so events from a stage
 * already left have no effect.
 */
#include "host_connection.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "plugins/host_frame_codec.h"

HostConnection::HostConnection(QObject* parent) : QObject(parent), reader_(HostFrameCodec::maxLineBytes) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &HostConnection::tryConnect);
    connect(&socket_, &QLocalSocket::connected, this, &HostConnection::onSocketConnected);
    connect(&socket_, &QLocalSocket::disconnected, this, [this] {
        // A peer that drops before it was accepted was never announced by connected(), so its loss
        // is not announced either. tryConnect() clears the flag before its abort() for the same
        // reason.
        if (!trusted_) return;
        trusted_ = false;
        emit disconnected();
    });
    connect(&socket_, &QLocalSocket::readyRead, this, &HostConnection::onReadyRead);
    connect(&socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (socket_.state() == QLocalSocket::ConnectedState) return;
        // Once connected or given up, the clock is invalid and a late error must not start another
        // round of tries.
        if (!elapsed_.isValid()) return;
        // The limit is looked at only when a try fails. With 5000 ms, a failure at 4950 still
        // schedules a try for about 5050, and only the failure of that one gives up.
        if (timeoutMs_ < 0 || elapsed_.elapsed() < timeoutMs_) {
            retry_.start(100);
            return;
        }
        giveUp(QStringLiteral("no board answered on %1 within %2 ms (%3)")
                   .arg(name_)
                   .arg(timeoutMs_)
                   .arg(socket_.errorString()));
    });
}

void HostConnection::connectTo(const QString& socketName, int timeoutMs) {
    name_ = socketName;
    timeoutMs_ = timeoutMs;
    // The clock must run before the first try: an error raised inside connectToServer() would be
    // ignored while it is invalid, and no retry would follow.
    elapsed_.start();
    tryConnect();
}

void HostConnection::giveUp(const QString& reason) {
    if (!elapsed_.isValid()) return;
    retry_.stop();
    // Invalidated before the abort, so that an error from the socket cannot schedule a retry. The
    // signal comes last, when a slot can already call connectTo() again.
    elapsed_.invalidate();
    socket_.abort();
    emit connectFailed(reason);
}

void HostConnection::tryConnect() {
    trusted_ = false;
    socket_.abort();
    // A new reader drops half a line left over from an earlier connection, which would otherwise
    // be joined to the first line of this one.
    reader_ = HostLineReader(HostFrameCodec::maxLineBytes);
    socket_.connectToServer(name_);
}

void HostConnection::onSocketConnected() {
    const QString problem = peerProblem();
    if (!problem.isEmpty()) {
        // Not retried: the name stays taken, and nothing may reach whoever holds it.
        giveUp(problem);
        return;
    }
    elapsed_.invalidate();
    // Set before the signal, so that a slot of connected() can send commands at once.
    trusted_ = true;
    emit connected();
    // Data that arrived before the check was left unread by onReadyRead(), and no further
    // readyRead may come for it, so it is fetched here.
    if (socket_.bytesAvailable() > 0) onReadyRead();
}

QString HostConnection::peerProblem() const {
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(int(socket_.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return QStringLiteral("cannot tell which user runs the board on %1 (%2); not connecting")
            .arg(name_, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // A negative value means that no user was set, and our own effective one is taken. The
    // comparison is made in 64 bits, where every uid fits beside that mark.
    const qint64 expected = expectedUid_ >= 0 ? expectedUid_ : qint64(::geteuid());
    if (qint64(peer.uid) != expected) {
        return QStringLiteral(
                   "the board on %1 runs as another user (uid %2, pid %3; we expect uid %4): someone may "
                   "have taken the socket's name; not connecting")
            .arg(name_)
            .arg(peer.uid)
            .arg(peer.pid)
            .arg(expected);
    }
#endif
    return QString();
}

qint64 HostConnection::sendCommand(const QString& type, const QString& message) {
    if (!isConnected()) return 0;
    // Ids start at 1, which leaves 0 free to mean "not sent". A refused command uses up no id.
    const qint64 id = nextId_++;
    ordered_json args = ordered_json::object();
    args["type"] = type;
    args["message"] = message;
    socket_.write(HostFrameCodec::call(id, QStringLiteral("hostCommand"), args));
    socket_.flush();
    return id;
}

void HostConnection::onReadyRead() {
    if (!trusted_) return;
    reader_.feed(
        socket_.readAll(), [this](const QByteArray& line) { handleLine(line); },
        [this] {
            emit errorReceived(nullptr, QStringLiteral("tooLong"), QStringLiteral("board frame too long"));
        });
}

void HostConnection::handleLine(const QByteArray& line) {
    if (line.trimmed().isEmpty()) return;
    HostFrameCodec::ParseResult parsed = HostFrameCodec::parse(line);
    if (!parsed.frame) {
        emit errorReceived(parsed.id, QStringLiteral("badFrame"), parsed.error);
        return;
    }
    const HostFrame& frame = *parsed.frame;
    switch (frame.kind) {
        case HostFrame::Kind::call: {
            // Every callback is answered; the board does not wait for the answer.
            socket_.write(HostFrameCodec::reply(frame.id, nullptr));
            // A call without a message is still handed on, with a JSON null in its place.
            const auto it = frame.args.find("message");
            emit callbackReceived(frame.method, it == frame.args.end() ? ordered_json() : *it);
            break;
        }
        case HostFrame::Kind::error:
            emit errorReceived(frame.id, frame.code, frame.message);
            break;
        case HostFrame::Kind::reply:
            // The signal carries a plain number, so a reply with another kind of id is dropped.
            if (frame.id.is_number_integer()) emit replyReceived(frame.id.get<qint64>());
            break;
    }
}
