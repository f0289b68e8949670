#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <map>
#include <vector>

class QTcpSocket;

namespace testsupport {

// An HTTP server on loopback that answers each path from its table, well or badly: for the tests
// of downloads, in process, and for the end-to-end tests as a program of its own. Paths not in the
// table get 404.
class LoopbackHttp {
public:
    enum class Mode {
        whole,     // the status, a Content-Length and the body
        unsized,   // the status and the body without Content-Length, ended by closing
        held,      // as whole, once release() is called
        silent,    // reads the request and never answers
        endless,   // a 200 head, then the body's bytes again and again as fast as they are taken
        trickle,   // a 200 head, then one byte every 20 ms, never ending
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::whole;
        // Extra head lines, e.g. {"Location", "http://..."} or a Content-Length that lies.
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    std::map<QString, Answer> answers;
    int requests = 0;

    // On 127.0.0.1 at `port`, or at a free one.
    explicit LoopbackHttp(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return server.serverPort(); }
    [[nodiscard]] QString url(const QString& path) const;
    // Answers the requests of a held path, and later ones at once.
    void release(const QString& path);
    // The connections still open (a client that gave up has closed its own).
    [[nodiscard]] int openConnections() const;

private:
    QTcpServer server;
    std::vector<std::pair<QPointer<QTcpSocket>, QString>> waiting;

    void onRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& path);
};

}  // namespace testsupport
