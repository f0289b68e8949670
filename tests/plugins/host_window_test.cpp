#include "host_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUuid>

#include "host_connection.h"
#include "plugins/host_frame_codec.h"
#include "support/test_support.h"

namespace {

using testsupport::waitUntil;

// The host tool's window joins with a server password: the board gets it whole, while neither
// the window's fields nor its pane show it.
TEST(HostWindow, JoinsWithTheServerPasswordAndNeverShowsIt) {
    const QString name = "wb-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QLocalServer board;
    ASSERT_TRUE(board.listen(name));
    QPointer<QLocalSocket> accepted;
    QObject::connect(&board, &QLocalServer::newConnection, [&] { accepted = board.nextPendingConnection(); });

    HostConnection connection;
    HostWindow::JoinDefaults defaults;
    defaults.marsHost = QStringLiteral("redis://board:s3cret@127.0.0.1:6390");
    HostWindow window(connection, defaults);
    connection.connectTo(name, 3000);
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected() && accepted; }));

    window.join();
    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        if (accepted) received += accepted->readAll();
        return received.contains('\n');
    }));
    const auto frame = HostFrameCodec::parse(received.left(received.indexOf('\n'))).frame;
    ASSERT_TRUE(frame);
    const auto message = ordered_json::parse(frame->args["message"].get<std::string>());
    EXPECT_EQ(message["marsHost"], "redis://board:s3cret@127.0.0.1:6390");

    const auto* pane = window.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->toPlainText().contains("redis://board:***@127.0.0.1:6390"))
        << pane->toPlainText().toStdString();
    EXPECT_FALSE(pane->toPlainText().contains("s3cret"));
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (field->echoMode() == QLineEdit::Password) continue;
        EXPECT_FALSE(field->text().contains("s3cret")) << field->text().toStdString();
    }
}

}  // namespace
