#include "host_connection.h"

#include "plugins/host_frame_codec.h"

HostConnection::HostConnection(QObject* parent) : QObject(parent), reader_(HostFrameCodec::maxLineBytes) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &HostConnection::tryConnect);
    connect(&socket_, &QLocalSocket::connected, this, [this] { emit connected(); });
    connect(&socket_, &QLocalSocket::disconnected, this, [this] { emit disconnected(); });
    connect(&socket_, &QLocalSocket::readyRead, this, &HostConnection::onReadyRead);
    connect(&socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (socket_.state() == QLocalSocket::ConnectedState) return;
        if (elapsed_.isValid() && elapsed_.elapsed() < timeoutMs_) {
            retry_.start(100);
        } else if (elapsed_.isValid()) {
            elapsed_.invalidate();
            emit connectFailed(socket_.errorString());
        }
    });
}

void HostConnection::connectTo(const QString& socketName, int timeoutMs) {
    name_ = socketName;
    timeoutMs_ = timeoutMs;
    elapsed_.start();
    tryConnect();
}

void HostConnection::tryConnect() {
    socket_.abort();
    reader_ = HostLineReader(HostFrameCodec::maxLineBytes);
    socket_.connectToServer(name_);
}

qint64 HostConnection::sendCommand(const QString& type, const QString& message) {
    if (!isConnected()) return 0;
    const qint64 id = nextId_++;
    ordered_json args = ordered_json::object();
    args["type"] = type;
    args["message"] = message;
    socket_.write(HostFrameCodec::call(id, QStringLiteral("hostCommand"), args));
    socket_.flush();
    return id;
}

void HostConnection::onReadyRead() {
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
            const auto it = frame.args.find("message");
            emit callbackReceived(frame.method, it == frame.args.end() ? ordered_json() : *it);
            break;
        }
        case HostFrame::Kind::error:
            emit errorReceived(frame.id, frame.code, frame.message);
            break;
        case HostFrame::Kind::reply:
            break;
    }
}
