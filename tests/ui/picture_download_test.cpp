#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "api/whiteboard_repository.h"
#include "support/test_support.h"

namespace {

// A loopback HTTP server: answers each path from its table; paths marked held get no answer until
// released, so a download stays in flight.
class LoopbackHttp {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool held = false;
    };
    std::map<QString, Answer> answers;
    int requests = 0;

    LoopbackHttp() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
    }
    [[nodiscard]] QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    void release(const QString& path) {
        answers[path].held = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->second == path && it->first) {
                answer(it->first, path);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    QTcpServer server;
    std::vector<std::pair<QPointer<QTcpSocket>, QString>> waiting;

    void onRead(QTcpSocket* socket) {
        const QByteArray head = socket->peek(8192);
        if (!head.contains("\r\n\r\n")) return;
        socket->readAll();
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        ++requests;
        if (answers[path].held) {
            waiting.emplace_back(socket, path);
            return;
        }
        answer(socket, path);
    }
    void answer(QTcpSocket* socket, const QString& path) {
        const Answer a = answers.count(path) ? answers[path] : Answer{404, "missing"};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " +
                         QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(out);
        socket->disconnectFromHost();
    }
};

struct Answer {
    int calls = 0;
    std::optional<QString> path;
    std::optional<QString> error;
    WhiteboardImageDownloader::Callback callback() {
        return [this](std::optional<QString> p, std::optional<QString> e) {
            ++calls;
            path = std::move(p);
            error = std::move(e);
        };
    }
};

}  // namespace

TEST(PictureCache, FileNamesComeFromTheUrlsDigestAndASafeSuffix) {
    const QString md5 = WhiteboardRepository::md5Hash(QStringLiteral("http://h/a.jpg"));
    ASSERT_EQ(md5.size(), 32);
    EXPECT_EQ(md5, md5.toLower());
    EXPECT_EQ(WhiteboardRepository::md5Hash(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    struct Case {
        const char* url;
        const char* suffix;
    } cases[] = {
        {"http://h/a.jpg", "jpg"},
        {"https://h/dir.v2/pic.JPEG", "JPEG"},
        {"http://h/a.", "png"},
        {"http://h/noext", "png"},
        {"http://h/a.jpg?x=1.exe", "jpg"},
        {"http://h/a.webpwebpwebp", "png"},
        {"http://h/x/..%2F..%2Fevil", "png"},
        {"http://h/a.b/c", "png"},
    };
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(WhiteboardRepository::cacheFileName(url),
                  WhiteboardRepository::md5Hash(url) + "." + QString::fromLatin1(c.suffix))
            << c.url;
    }
}

class PictureDownload : public ::testing::Test {
protected:
    LoopbackHttp http;
    QTemporaryDir dir;
    std::shared_ptr<WhiteboardRepository> repository = std::make_shared<WhiteboardRepository>();

    QString cached(const QString& url) const { return QDir(dir.path()).filePath(WhiteboardRepository::cacheFileName(url)); }
};

TEST_F(PictureDownload, DownloadsOnceThenAnswersFromTheCache) {
    http.answers["/pic.jpg"] = {200, "JPEGBYTES"};
    const QString url = http.url("/pic.jpg");
    Answer first;
    repository->downloadWhiteboardImage(url, dir.filePath("cache/sub"), first.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.calls > 0; }));
    ASSERT_TRUE(first.path) << first.error.value_or("").toStdString();
    EXPECT_EQ(*first.path, QDir(dir.filePath("cache/sub")).filePath(WhiteboardRepository::cacheFileName(url)));
    QFile f(*first.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "JPEGBYTES");

    Answer second;
    repository->downloadWhiteboardImage(url, dir.filePath("cache/sub"), second.callback());
    EXPECT_EQ(second.calls, 1);  // at once, from the file
    EXPECT_EQ(second.path, first.path);
    EXPECT_EQ(http.requests, 1);
}

TEST_F(PictureDownload, ErrorsAreReportedAndLeaveNoCacheFile) {
    http.answers["/gone.png"] = {404, "<html>not here</html>"};
    http.answers["/oops.png"] = {500, "boom"};
    const QString urls[] = {http.url("/gone.png"), http.url("/oops.png"),
                            "file:///etc/passwd", "qrc:/assets/images/selected_rotate.png", "ftp://h/a.png", "nonsense"};
    for (const auto& url : urls) {
        Answer a;
        repository->downloadWhiteboardImage(url, dir.path(), a.callback());
        ASSERT_TRUE(testsupport::waitUntil([&] { return a.calls > 0; })) << url.toStdString();
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(a.path) << url.toStdString();
        EXPECT_TRUE(a.error && !a.error->isEmpty());
        EXPECT_FALSE(QFileInfo::exists(cached(url))) << url.toStdString();
    }
    EXPECT_EQ(http.requests, 2);  // refused schemes never reach the network
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PictureDownload, ANewDownloadCancelsOnlyTheOlderOneOfTheSamePage) {
    http.answers["/slowA.png"] = {200, "A", true};
    http.answers["/slowB.png"] = {200, "B", true};
    http.answers["/fastA.png"] = {200, "A2"};
    auto pageA = repository->forPage("pageA");
    auto pageB = repository->forPage("pageB");
    Answer oldA, b, newA;
    pageA->downloadWhiteboardImage(http.url("/slowA.png"), dir.path(), oldA.callback());
    pageB->downloadWhiteboardImage(http.url("/slowB.png"), dir.path(), b.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.requests == 2; }));
    pageA->downloadWhiteboardImage(http.url("/fastA.png"), dir.path(), newA.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return newA.calls > 0; }));
    EXPECT_TRUE(newA.path);
    http.release("/slowB.png");
    http.release("/slowA.png");
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.calls > 0; }));
    EXPECT_TRUE(b.path);  // the other page's download was not touched
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(oldA.calls, 0);  // superseded: never answers
    EXPECT_FALSE(QFileInfo::exists(cached(http.url("/slowA.png"))));
}
