/*
 * Fetches pictures by URL into a directory and reuses the stored files, with a loopback HTTP
 * server playing the remote side. Each test sets the server's replies by path, starts a download
 * with an Answer's callback and waits until that Answer has counted a call. The checks then read
 * the same Answer, the server's request count and the directory's contents. The fixture gives
 * every test its own server, directory and repository, so counts and files start from nothing.
 * Expected file names come from cacheFileName, whose own rules are pinned by the first test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "api/api_client.h"
#include "api/whiteboard_api_service.h"
#include "api/whiteboard_repository.h"
#include "support/loopback_http.h"
#include "support/test_support.h"

namespace {

using testsupport::LoopbackHttp;

// Records what one download reported. The callback writes through this object's address, so an
// Answer has to stay in place for as long as its download may still answer.
struct Answer {
    // A count rather than a flag, so that a second answer shows up as 2 and a superseded download
    // can be checked as 0.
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

// The digest is taken over the whole URL, query included, while the suffix comes from the path
// alone: "a.jpg?x=1.exe" gives jpg.
TEST(PictureCache, FileNamesComeFromTheUrlsDigestAndASafeSuffix) {
    const QString md5 = WhiteboardRepository::md5Hash(QStringLiteral("http://h/a.jpg"));
    ASSERT_EQ(md5.size(), 32);
    EXPECT_EQ(md5, md5.toLower());
    EXPECT_EQ(WhiteboardRepository::md5Hash(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    // The suffix column is the expected result. A plain suffix keeps its case (JPEG), while an
    // empty, missing or overlong one becomes png. The dots in "dir.v2" and "a.b/c" show that a dot
    // in a directory name does not start a suffix.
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
        // Whatever a peer puts after the last ".", the file stays in the directory.
        {"http://h/a.png/../../../etc/x", "png"},
        {"http://h/a.png%2F..%2F..%2Fx", "png"},
        {"http://h/a.%2e%2e", "png"},
        {"http://h/a.p\\ng", "png"},
        {"http://h/a.png#x/../../y.sh", "png"},
        {"http://h/a.\xef\xbc\xb0NG", "png"},
        {"http://h/a..", "png"},
    };
    for (const auto& c : cases) {
        // Decoded as UTF-8 because one row holds a full-width letter in three bytes. It has to
        // reach the suffix check as one non-ASCII character for the fallback to png to be tested.
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(WhiteboardRepository::cacheFileName(url),
                  WhiteboardRepository::md5Hash(url) + "." + QString::fromLatin1(c.suffix))
            << c.url;
    }
}

class PictureDownload : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the fixture gives up its repository before the
    // directory is deleted and the server goes away.
    LoopbackHttp http;
    QTemporaryDir dir;
    std::shared_ptr<WhiteboardRepository> repository = std::make_shared<WhiteboardRepository>();

    // Builds the path a download straight into dir would get, whether or not the file exists, so
    // tests can also check that it is absent.
    QString cached(const QString& url) const { return QDir(dir.path()).filePath(WhiteboardRepository::cacheFileName(url)); }
};

TEST_F(PictureDownload, DownloadsOnceThenAnswersFromTheCache) {
    http.answers["/pic.jpg"] = {200, "JPEGBYTES"};
    const QString url = http.url("/pic.jpg");
    Answer first;
    // Neither "cache" nor "sub" exists yet, so a successful download also shows that nested
    // directories are created.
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
    // The count still stands at the first download's request, so the second one did not ask the
    // server.
    EXPECT_EQ(http.requests, 1);
}

// Two of the six addresses are http and get an error status with a body, which must not be stored
// as a picture. The other four fail before any request is made.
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
    // Hidden files are listed too, so a leftover under a name other than the expected cache name
    // would also be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PictureDownload, ANewDownloadCancelsOnlyTheOlderOneOfTheSamePage) {
    http.answers["/slowA.png"] = {200, "A", LoopbackHttp::Mode::held};
    http.answers["/slowB.png"] = {200, "B", LoopbackHttp::Mode::held};
    http.answers["/fastA.png"] = {200, "A2"};
    auto pageA = repository->forPage("pageA");
    auto pageB = repository->forPage("pageB");
    Answer oldA, b, newA;
    pageA->downloadWhiteboardImage(http.url("/slowA.png"), dir.path(), oldA.callback());
    pageB->downloadWhiteboardImage(http.url("/slowB.png"), dir.path(), b.callback());
    // Both held requests must have reached the server first. Otherwise the next download might
    // replace one that had not really started.
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.requests == 2; }));
    pageA->downloadWhiteboardImage(http.url("/fastA.png"), dir.path(), newA.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return newA.calls > 0; }));
    EXPECT_TRUE(newA.path);
    // Both replies are let go only after the new download has answered, which gives the replaced
    // one its chance to answer late.
    http.release("/slowB.png");
    http.release("/slowA.png");
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.calls > 0; }));
    EXPECT_TRUE(b.path);  // the other page's download was not touched
    // The condition is never true, so this simply lets 100 ms pass for a late callback to show
    // itself.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(oldA.calls, 0);  // superseded: never answers
    EXPECT_FALSE(QFileInfo::exists(cached(http.url("/slowA.png"))));
}

TEST_F(PictureDownload, AnAnswerFromTheCacheAlsoEndsTheOlderDownload) {
    http.answers["/slow.png"] = {200, "OLD", LoopbackHttp::Mode::held};
    http.answers["/cached.png"] = {200, "NEW"};
    auto page = repository->forPage("page");
    Answer warm, old, fromCache;
    page->downloadWhiteboardImage(http.url("/cached.png"), dir.path(), warm.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return warm.calls > 0; }));
    page->downloadWhiteboardImage(http.url("/slow.png"), dir.path(), old.callback());
    // The warming download made request 1, so a count of 2 means the slow one is now in flight.
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.requests == 2; }));
    // The page's newest picture is the cached one: the slow one, answering later, must not win.
    page->downloadWhiteboardImage(http.url("/cached.png"), dir.path(), fromCache.callback());
    EXPECT_EQ(fromCache.calls, 1);
    http.release("/slow.png");
    // With no connection left open the released reply has been dealt with, and the pause after it
    // covers a callback still on its way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.openConnections() == 0; }));
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(old.calls, 0);
    EXPECT_FALSE(QFileInfo::exists(cached(http.url("/slow.png"))));
}

// Every address a participant names is fetched within bounds; past each, the download stops, the
// answer names the limit, and nothing is left in the directory.
TEST_F(PictureDownload, EachLimitEndsTheDownloadWithItsNameAndLeavesNothing) {
    using Mode = LoopbackHttp::Mode;
    // Three times the 1000 bytes allowed below. With a Content-Length the size can be refused from
    // the header, and the message then quotes 3000; without one it has to be found by counting
    // what arrives.
    const QByteArray big(3000, 'x');
    http.answers["/sized.png"] = {200, big};
    http.answers["/unsized.png"] = {200, big, Mode::unsized};
    http.answers["/endless.png"] = {200, {}, Mode::endless};
    http.answers["/trickle.png"] = {200, {}, Mode::trickle};
    http.answers["/silent.png"] = {200, {}, Mode::silent};
    http.answers["/to-file.png"] = {302, {}, Mode::whole, {{"Location", "file:///etc/passwd"}}};
    http.answers["/loop.png"] = {302, {}, Mode::whole, {{"Location", "/loop.png"}}};
    // Listening on port 0 lets the system pick a free port. Closing the server again leaves an
    // address where nobody listens, so connecting is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString closedUrl = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(closed.serverPort());
    closed.close();

    struct Case {
        QString url;
        QString why;
        // Only the limit under test is short, so a busy machine cannot end a case by another one.
        int connectMs = 60000;
        // Bounds the whole transfer, whereas connectMs bounds the wait for an answer. The
        // trickling reply therefore runs into a 300 ms deadline, and the silent one into a 300 ms
        // connect limit.
        int deadlineMs = 60000;
    };
    const Case cases[] = {
        {http.url("/sized.png"), "picture larger than 1000 bytes (Content-Length 3000)"},
        {http.url("/unsized.png"), "picture larger than 1000 bytes"},
        {http.url("/endless.png"), "picture larger than 1000 bytes"},
        {http.url("/trickle.png"), "not complete within 300 ms", 60000, 300},
        {http.url("/silent.png"), "no answer within 300 ms", 300},
        {closedUrl, "Connection refused"},
        {http.url("/to-file.png"), "a redirect to an address that is not http or https: file:///etc/passwd"},
        {http.url("/loop.png"), "more than 5 redirects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The time limits are fields of the service, so each case gets its own and sets them
        // before its download starts.
        auto service = std::make_shared<WhiteboardApiService>(&ApiClient::httpClient());
        service->connectTimeoutMs = c.connectMs;
        service->deadlineMs = c.deadlineMs;
        auto bounded = std::make_shared<WhiteboardRepository>(service);
        bounded->maxBytes = 1000;
        Answer a;
        bounded->downloadWhiteboardImage(c.url, dir.path(), a.callback());
        // The 30 s wait lies between the 300 ms limits under test and the 60 s defaults, so a case
        // whose short limit fails to act is caught here.
        ASSERT_TRUE(testsupport::waitUntil([&] { return a.calls > 0; }, 30000));
        EXPECT_FALSE(a.path);
        EXPECT_EQ(a.error.value_or(""), c.url + ": " + c.why);
        // The server sees the client go, and the partial body is gone with the temporary file.
        EXPECT_TRUE(testsupport::waitUntil([&] { return http.openConnections() == 0; }));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }
}

TEST_F(PictureDownload, RedirectsWithinTheWebAreFollowed) {
    http.answers["/pic.png"] = {200, "PNGBYTES"};
    http.answers["/moved.png"] = {301, {}, LoopbackHttp::Mode::whole, {{"Location", "/pic.png"}}};
    Answer a;
    repository->downloadWhiteboardImage(http.url("/moved.png"), dir.path(), a.callback());
    ASSERT_TRUE(testsupport::waitUntil([&] { return a.calls > 0; }));
    ASSERT_TRUE(a.path) << a.error.value_or("").toStdString();
    QFile f(*a.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "PNGBYTES");
    // The file is named after the address asked for, not the one the redirect led to, so asking
    // for the same address again finds it.
    EXPECT_EQ(*a.path, cached(http.url("/moved.png")));
}
