/*
 * Talks to a LocalSocketHostChannel over a real local socket, with a PelmoraPlugin behind it.
 * TestHost plays the far end: bytes it sends reach the channel, the plugin runs the command, and
 * the answer comes back as a frame in `frames`. Both ends run on one thread, so nothing arrives
 * until waitUntil lets events through, and frames are looked at after such a wait. The last tests
 * need no host: they cover which names the channel may listen on and where the default name comes
 * from.
 */
#include "plugins/local_socket_host_channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "plugins/host_frame_codec.h"
#include "plugins/host_line_reader.h"
#include "plugins/pelmora_plugin.h"
#include "support/test_support.h"

namespace {

using testsupport::waitUntil;

// Twelve of the 32 hex digits of a UUID keep test runs side by side apart and the socket path
// short: sun_path has room for about a hundred bytes, and the name alone takes 20.
QString uniqueName() { return "wb-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12); }

// A host as a real client of the socket: writes lines, collects the frames it reads.
class TestHost {
public:
    explicit TestHost(const QString& name) : reader_(HostFrameCodec::maxLineBytes) {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] {
            // A read does not follow line ends: it may hold half a line or several. Frames are
            // therefore made from the lines the reader hands back.
            reader_.feed(
                socket.readAll(),
                [this](const QByteArray& line) {
                    auto parsed = HostFrameCodec::parse(line);
                    // A line that does not parse is left out, so bad output of the channel shows
                    // up as a wait for frames that times out.
                    if (parsed.frame) frames.push_back(*parsed.frame);
                },
                [] {});
        });
        socket.connectToServer(name);
    }
    bool connected() {
        return waitUntil([this] { return socket.state() == QLocalSocket::ConnectedState; });
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    void command(int id, const QString& type, const QString& message = QString()) {
        send(HostFrameCodec::call(id, "hostCommand", {{"type", type}, {"message", message}}));
    }
    // `count` is the total since the host was made, not the number of new frames, so a test asks
    // for 2, then 3. More may have come by then.
    bool waitFrames(size_t count, int timeoutMs = 10000) {
        return waitUntil([&] { return frames.size() >= count; }, timeoutMs);
    }

    QLocalSocket socket;
    std::vector<HostFrame> frames;

private:
    HostLineReader reader_;
};

struct SocketFixture : ::testing::Test {
    QString name = uniqueName();
    std::shared_ptr<LocalSocketHostChannel> channel = std::make_shared<LocalSocketHostChannel>();
    PelmoraPlugin plugin{channel};
    std::vector<QString> commands;

    SocketFixture() {
        plugin.callback = [this](const QString& type, const QString&) {
            commands.push_back(type);
            // A callback sent while the command runs reaches the host after the reply.
            if (type == "tool_undo") plugin.undoEnableCompleteCallback(false);
        };
    }
    // Done here and not in the constructor, where ASSERT_TRUE does not compile; when it fails,
    // gtest skips the test body.
    void SetUp() override { ASSERT_TRUE(channel->listen(name)); }
};

TEST_F(SocketFixture, RepliesToACommandThenSendsItsCallbacksAsCalls) {
    TestHost host(name);
    ASSERT_TRUE(host.connected());
    // The client can count as connected before the channel has accepted it; hasHost() tells that
    // the channel's side is there too.
    ASSERT_TRUE(waitUntil([&] { return channel->hasHost(); }));
    host.command(11, "tool_undo");
    ASSERT_TRUE(host.waitFrames(2));
    EXPECT_EQ(host.frames[0].kind, HostFrame::Kind::reply);
    EXPECT_EQ(host.frames[0].id, 11);
    EXPECT_TRUE(host.frames[0].result.is_null());
    EXPECT_EQ(host.frames[1].kind, HostFrame::Kind::call);
    EXPECT_EQ(host.frames[1].method, "undoEnableCompleteCallback");
    EXPECT_EQ(host.frames[1].args, (ordered_json{{"message", false}}));
    EXPECT_EQ(commands, std::vector<QString>{"tool_undo"});

    // The host's answers to callbacks are read and ignored.
    host.send("{\"t\":\"reply\",\"id\":1,\"result\":null}\n{\"t\":\"error\",\"id\":1,\"code\":\"x\"}\n");
    // Had either answer above drawn a frame of its own, it would come before this reply and
    // frames[2] would not carry id 12.
    host.command(12, "tool_redo");
    ASSERT_TRUE(host.waitFrames(3));
    EXPECT_EQ(host.frames[2].id, 12);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(SocketFixture, BadLinesGetAnErrorFrameAndTheConnectionStays) {
    testsupport::LogCapture log;
    TestHost host(name);
    ASSERT_TRUE(host.connected());
    // Three lines in one write: no JSON gives badFrame with a null id, as there is none to read; a
    // number as type gives badArgs under id 5; the empty line gives nothing, or the reply to 6
    // would not be the third frame.
    host.send("garbage\n{\"t\":\"call\",\"id\":5,\"method\":\"m\",\"args\":{\"type\":1}}\n\n");
    host.command(6, "tool_eraser");
    ASSERT_TRUE(host.waitFrames(3));
    EXPECT_EQ(host.frames[0].kind, HostFrame::Kind::error);
    EXPECT_EQ(host.frames[0].code, "badFrame");
    EXPECT_TRUE(host.frames[0].id.is_null());
    EXPECT_EQ(host.frames[1].kind, HostFrame::Kind::error);
    EXPECT_EQ(host.frames[1].code, "badArgs");
    EXPECT_EQ(host.frames[1].id, 5);
    EXPECT_EQ(host.frames[2].kind, HostFrame::Kind::reply);
    EXPECT_EQ(commands, std::vector<QString>{"tool_eraser"});
    EXPECT_TRUE(log.contains("bad host frame dropped"));
}

// Two calls joined by a NUL byte are one malformed line: neither runs, and the host hears so.
TEST_F(SocketFixture, ANulByteBetweenTwoCallsIsABadFrame) {
    TestHost host(name);
    ASSERT_TRUE(host.connected());
    // chopped(1) takes off the newline that ends the first call, so the bytes are call 1, NUL,
    // call 2, newline: one line, and one error for both.
    QByteArray joined = HostFrameCodec::call(1, "m", {{"type", "tool_undo"}}).chopped(1);
    joined.append('\0');
    joined.append(HostFrameCodec::call(2, "m", {{"type", "tool_redo"}}));
    host.send(joined);
    host.command(3, "tool_eraser");
    ASSERT_TRUE(host.waitFrames(2));
    EXPECT_EQ(host.frames[0].kind, HostFrame::Kind::error);
    EXPECT_EQ(host.frames[0].code, "badFrame");
    EXPECT_TRUE(host.frames[0].message.contains("a NUL byte outside a text")) << host.frames[0].message.toStdString();
    EXPECT_EQ(host.frames[1].id, 3);
    EXPECT_EQ(commands, std::vector<QString>{"tool_eraser"});
}

// A snapshot is answered when it has been tried, also after other commands ran meanwhile; only
// the host that asked hears the answer.
TEST_F(SocketFixture, ASnapshotIsAnsweredWhenDoneWithItsErrorCode) {
    std::vector<HostChannel::Responder> open;
    plugin.answeringCallback = [&](const QString&, const QString&, const HostChannel::Responder& answer) {
        open.push_back(answer);
    };
    TestHost host(name);
    ASSERT_TRUE(host.connected());
    host.command(7, "SnapShot", R"({"filePath":"rel.png"})");
    host.command(8, "tool_undo");
    ASSERT_TRUE(host.waitFrames(2));
    // Command 8 overtakes 7, so a host has to match answers by id and not by order. The second
    // frame is the callback that tool_undo sends.
    EXPECT_EQ(host.frames[0].id, 8);
    ASSERT_EQ(open.size(), 1u);
    open[0](HostReply::error("snapshotFailed", "not an absolute path: rel.png"));
    open[0](HostReply::ok());
    ASSERT_TRUE(host.waitFrames(3));
    EXPECT_EQ(host.frames[2].kind, HostFrame::Kind::error);
    EXPECT_EQ(host.frames[2].id, 7);
    EXPECT_EQ(host.frames[2].code, "snapshotFailed");
    EXPECT_EQ(host.frames[2].message, "not an absolute path: rel.png");

    // A host that went away does not get the answer, nor does the one after it.
    host.command(9, "SnapShot", "{}");
    ASSERT_TRUE(waitUntil([&] { return open.size() == 2; }));
    host.socket.disconnectFromServer();
    // Until the channel has let go of the old host, the next one would be turned away as busy.
    ASSERT_TRUE(waitUntil([&] { return !channel->hasHost(); }));
    TestHost next(name);
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(waitUntil([&] { return channel->hasHost(); }));
    open[1](HostReply::error("snapshotFailed", "late"));
    // The reply to 10 serves as a fence: a late answer, written earlier, would arrive ahead of it
    // and be frames[0].
    next.command(10, "tool_redo");
    ASSERT_TRUE(next.waitFrames(1));
    EXPECT_EQ(next.frames[0].id, 10);
    EXPECT_EQ(next.frames.size(), 1u);
}

TEST_F(SocketFixture, ALineOverTheCapIsDroppedAndTheNextFrameIsRead) {
    TestHost host(name);
    ASSERT_TRUE(host.connected());
    QByteArray huge =
        "{\"t\":\"call\",\"id\":1,\"method\":\"m\",\"args\":{\"type\":\"SnapShot\",\"message\":\"";
    // The text alone fills the cap, so the quotes and keys around it push the line over. It is
    // otherwise well formed, which leaves its length as the one reason to refuse it.
    huge.append(QByteArray(HostFrameCodec::maxLineBytes, 'A'));
    huge.append("\"}}\n");
    host.send(huge);
    host.command(2, "tool_select");
    // 16 MiB through the socket: slow on a loaded machine or under the sanitizers.
    ASSERT_TRUE(host.waitFrames(2, 120000));
    EXPECT_EQ(host.frames[0].code, "tooLong");
    EXPECT_EQ(host.frames[1].kind, HostFrame::Kind::reply);
    EXPECT_EQ(host.frames[1].id, 2);
    EXPECT_EQ(commands, std::vector<QString>{"tool_select"});
}

TEST_F(SocketFixture, ASecondHostIsRefusedWhileTheFirstStays) {
    TestHost first(name);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(waitUntil([&] { return channel->hasHost(); }));
    TestHost second(name);
    ASSERT_TRUE(second.waitFrames(1));
    EXPECT_EQ(second.frames[0].code, "busy");
    EXPECT_TRUE(waitUntil([&] { return second.socket.state() == QLocalSocket::UnconnectedState; }));

    first.command(3, "tool_pen", "{}");
    ASSERT_TRUE(first.waitFrames(1));
    EXPECT_EQ(first.frames[0].kind, HostFrame::Kind::reply);

    // Once the first host leaves, another one may connect.
    first.socket.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return !channel->hasHost(); }));
    TestHost third(name);
    ASSERT_TRUE(third.connected());
    EXPECT_TRUE(waitUntil([&] { return channel->hasHost(); }));
}

TEST_F(SocketFixture, ACallbackWithoutAHostIsDroppedWithALog) {
    testsupport::LogCapture log;
    EXPECT_FALSE(channel->invokeMethod("laserActiveCallback", {{"message", true}}));
    EXPECT_TRUE(log.contains("callback dropped: laserActiveCallback"));
}

// A socket file as a board that died leaves it: bound, never unlinked, nobody listening.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Strictly shorter: the zeroed structure then still ends the copied path with a NUL.
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // bind() creates the file and close() does not remove it, so it stays behind with no listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// lstat does not follow links, so a symlink to a socket is not taken for one.
bool isSocket(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

TEST(LocalSocketHostChannel, TakesOverAStaleSocketButNotALiveOne) {
    const QString name = uniqueName();
    // QLocalServer puts a plain name into the temporary directory, so the stale file has to lie
    // there.
    const QString path = QDir(QDir::tempPath()).filePath(name);
    leaveStaleSocket(path);
    // A failed ASSERT in the helper only leaves the helper, so the test checks for the file
    // itself.
    ASSERT_TRUE(isSocket(path));
    LocalSocketHostChannel first;
    ASSERT_TRUE(first.listen(name));
    LocalSocketHostChannel second;
    EXPECT_FALSE(second.listen(name));
    EXPECT_TRUE(first.isListening());
    // Names that are paths work alike.
    QTemporaryDir dir;
    const QString byPath = dir.filePath("board.sock");
    leaveStaleSocket(byPath);
    LocalSocketHostChannel third;
    EXPECT_TRUE(third.listen(byPath));
}

TEST(LocalSocketHostChannel, LeavesAloneWhateverHasTheNameAndIsNoSocket) {
    QTemporaryDir dir;
    const QString file = dir.filePath("document");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link");
    leaveStaleSocket(dir.filePath("stale"));
    // The link's target is a socket that could be taken over, but the link itself is none, so
    // neither may be removed.
    ASSERT_TRUE(QFile::link(dir.filePath("stale"), link));
    // The plain name too, as $PELMORA_PLUGIN_SOCKET may give it.
    const QString name = uniqueName();
    const QString inTemp = QDir(QDir::tempPath()).filePath(name);
    {
        QFile f(inTemp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    for (const QString& taken : {file, folder, fifo, link, name}) {
        testsupport::LogCapture log;
        LocalSocketHostChannel channel;
        EXPECT_FALSE(channel.listen(taken)) << taken.toStdString();
        EXPECT_TRUE(log.contains("not a socket, no host")) << taken.toStdString();
    }
    for (const QString& kept : {file, inTemp}) {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kept.toStdString();
        EXPECT_EQ(f.readAll(), "keep me");
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(isSocket(dir.filePath("stale")));
    // Outside `dir`, so not removed with it.
    QFile::remove(inTemp);
}

TEST(LocalSocketHostChannel, NameComesFromTheEnvironmentWhenSet) {
    // The environment belongs to the whole process, so the variable is cleared before and after.
    qunsetenv("PELMORA_PLUGIN_SOCKET");
    EXPECT_EQ(LocalSocketHostChannel::defaultServerName(), "pelmora_plugin");
    qputenv("PELMORA_PLUGIN_SOCKET", "board-two");
    EXPECT_EQ(LocalSocketHostChannel::defaultServerName(), "board-two");
    qunsetenv("PELMORA_PLUGIN_SOCKET");
}

}  // namespace
