#include "host_connection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <optional>

#include "support/test_support.h"

namespace {

using testsupport::waitUntil;

struct Outcome {
    bool connected = false;
    std::optional<QString> failure;
};

void watch(HostConnection& connection, Outcome& outcome) {
    QObject::connect(&connection, &HostConnection::connected, [&] { outcome.connected = true; });
    QObject::connect(&connection, &HostConnection::connectFailed,
                     [&](const QString& why) { outcome.failure = why; });
}

TEST(HostConnection, SendsOnlyToABoardOfItsOwnUser) {
    const QString name = "wb-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QLocalServer board;
    ASSERT_TRUE(board.listen(name));
    QPointer<QLocalSocket> accepted;
    QObject::connect(&board, &QLocalServer::newConnection, [&] { accepted = board.nextPendingConnection(); });

    // The same process holds the name, but we pretend to be somebody else: the board's user is
    // read from the socket and does not match.
    {
        HostConnection connection;
        connection.setExpectedPeerUid(qint64(::geteuid()) + 1);
        Outcome outcome;
        watch(connection, outcome);
        connection.connectTo(name, 3000);
        ASSERT_TRUE(waitUntil([&] { return outcome.failure.has_value(); }));
        EXPECT_FALSE(outcome.connected);
        EXPECT_TRUE(outcome.failure->contains("runs as another user")) << outcome.failure->toStdString();
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(connection.sendCommand("tool_undo", ""), 0);
        ASSERT_TRUE(waitUntil([&] { return accepted && accepted->state() != QLocalSocket::ConnectedState; }));
        EXPECT_EQ(accepted->bytesAvailable(), 0);
    }
    // Our own user: connected, and the command arrives.
    HostConnection connection;
    Outcome outcome;
    watch(connection, outcome);
    connection.connectTo(name, 3000);
    ASSERT_TRUE(waitUntil([&] { return outcome.connected; }));
    EXPECT_FALSE(outcome.failure);
    EXPECT_GT(connection.sendCommand("tool_undo", ""), 0);
    ASSERT_TRUE(waitUntil([&] {
        return accepted && accepted->state() == QLocalSocket::ConnectedState &&
               accepted->bytesAvailable() > 0;
    }));
    EXPECT_TRUE(accepted->readAll().contains("tool_undo"));
}

// With a time-out the connection says in one line who did not answer; without one it keeps
// trying until the board listens, however late, or until it is told to give up.
TEST(HostConnection, WaitsWithoutATimeOutAndSaysWhyItGaveUp) {
    const QString name = "wb-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        HostConnection connection;
        Outcome outcome;
        watch(connection, outcome);
        connection.connectTo(name, 200);
        ASSERT_TRUE(waitUntil([&] { return outcome.failure.has_value(); }));
        EXPECT_TRUE(outcome.failure->startsWith("no board answered on " + name + " within 200 ms ("))
            << outcome.failure->toStdString();
        EXPECT_FALSE(outcome.failure->contains('\n'));
    }
    HostConnection connection;
    Outcome outcome;
    watch(connection, outcome);
    connection.connectTo(name, -1);
    // Well past what a time-out of a few hundred milliseconds would allow.
    waitUntil([] { return false; }, 700);
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(connection.isConnecting());
    QLocalServer board;
    ASSERT_TRUE(board.listen(name));
    ASSERT_TRUE(waitUntil([&] { return outcome.connected; }));
    connection.giveUp("too late to give up");
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(connection.isConnected());

    HostConnection starting;
    Outcome given;
    watch(starting, given);
    starting.connectTo(name + "-none", -1);
    starting.giveUp("the board ended (exit code 1) before it opened its channel");
    starting.giveUp("said twice");
    ASSERT_TRUE(given.failure);
    EXPECT_EQ(*given.failure, "the board ended (exit code 1) before it opened its channel");
    EXPECT_FALSE(starting.isConnecting());
}

// Another user really holding the name: needs the privilege to become that user.
TEST(HostConnection, RefusesANameThatAnotherUserTookFirst) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(dir.filePath("pelmora_plugin"));
    const uid_t nobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls here: the parent has threads.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd, 4) != 0)
            ::_exit(2);
        pollfd p{fd, POLLIN, 0};
        for (int i = 0; i < 200; ++i) {  // at most 20 s
            if (::poll(&p, 1, 100) > 0) {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer >= 0) ::close(peer);
            }
        }
        ::_exit(0);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QFile::decodeName(path)); }));

    HostConnection connection;
    Outcome outcome;
    watch(connection, outcome);
    connection.connectTo(QFile::decodeName(path), 3000);
    ASSERT_TRUE(waitUntil([&] { return outcome.failure.has_value(); }));
    EXPECT_FALSE(outcome.connected);
    EXPECT_TRUE(outcome.failure->contains("uid 65534")) << outcome.failure->toStdString();
}

}  // namespace
