/*
 * Serves canned answers by path over HTTP on the loopback interface, driven by the Qt event loop.
 * Each accepted socket collects a request in onRead, which either parks it in the waiting list or
 * passes it to answer; release later answers the parked ones. The mode of the answer decides how
 * the body is framed and whether the connection closes.
 */
#include "support/loopback_http.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace testsupport {

namespace {

// What an endless body writes at most, so that even a client that never stops reading ends.
constexpr qint64 kEndlessCap = qint64(1) << 30;

// Leaves out the blank line that ends the headers, so answer can still add its own framing
// headers.
QByteArray head(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    return out;
}

}  // namespace

LoopbackHttp::LoopbackHttp(quint16 port) {
    server.listen(QHostAddress::LocalHost, port);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackHttp::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
}

// Switching the mode first means that later requests for the path are answered at once, not
// parked. Entries for other paths keep waiting.
void LoopbackHttp::release(const QString& path) {
    answers[path].mode = Mode::whole;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->second == path) {
            if (it->first) answer(it->first, path);
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
}

// Accepted sockets are children of the server, so one counts until its deferred deletion has run,
// slightly after it disconnects.
int LoopbackHttp::openConnections() const {
    return int(server.findChildren<QTcpSocket*>().size());
}

void LoopbackHttp::onRead(QTcpSocket* socket) {
    // One request per connection: whatever arrives after it is read and thrown away.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // Peeking leaves a partial request in the buffer, so the next readyRead sees it from the
    // start. The headers must end within these 8192 bytes to be recognised.
    const QByteArray request = socket->peek(8192);
    if (!request.contains("\r\n\r\n")) return;
    socket->readAll();
    socket->setProperty("answered", true);
    // The second word of the request line: "GET /a HTTP/1.1" gives "/a".
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    ++requests;
    const auto it = answers.find(path);
    if (it != answers.end() && it->second.mode == Mode::held) {
        waiting.emplace_back(socket, path);
        return;
    }
    answer(socket, path);
}

void LoopbackHttp::answer(QTcpSocket* socket, const QString& path) {
    const auto it = answers.find(path);
    const Answer a = it != answers.end() ? it->second : Answer{404, "missing"};
    QByteArray out = head(a.status, a.headers);
    switch (a.mode) {
    case Mode::silent:
        return;
    case Mode::whole:
    case Mode::held:
        socket->write(out + "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      a.body);
        socket->disconnectFromHost();
        return;
    case Mode::unsized:
        // With no length given, the client learns the end of the body from the close, which Qt
        // delays until pending bytes are written.
        socket->write(out + "Connection: close\r\n\r\n" + a.body);
        socket->disconnectFromHost();
        return;
    case Mode::endless: {
        socket->write(out + "Connection: close\r\n\r\n");
        const QByteArray piece = a.body.isEmpty() ? QByteArray(64 * 1024, 'x') : a.body;
        // Shared because the connection below holds its own copy of the lambda, and both copies
        // must count towards the same cap.
        auto written = std::make_shared<qint64>(0);
        const auto more = [socket, piece, written] {
            // Only a little ahead of what the client takes.
            while (socket->bytesToWrite() < 4 * piece.size() && *written < kEndlessCap) {
                socket->write(piece);
                *written += piece.size();
            }
        };
        // Each drained chunk triggers a refill; the direct call after this starts the cycle.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    case Mode::trickle: {
        socket->write(out + "Connection: close\r\n\r\n");
        // Owned by the socket, so the ticking ends when the client's connection is deleted.
        auto* timer = new QTimer(socket);
        // Ten minutes at most, far beyond any client's deadline.
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left = 30000]() mutable {
            socket->write("x");
            if (--left == 0) timer->stop();
        });
        timer->start(20);
        return;
    }
    }
}

}  // namespace testsupport
