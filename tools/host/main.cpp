// wbhost: a host application for the whiteboard board, by hand (a window of controls) or by
// script (for tests and automation). See docs/host-channel.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include "host_connection.h"
#include "host_script.h"
#include "host_window.h"
#include "input_line_relay.h"
#include "mars/mars_host_text.h"
#include "ui/window_fit.h"
#include "window_layout.h"

namespace {

void printLine(const QString& text) { std::cout << text.toStdString() << std::endl; }

QString findBoard(const QString& given) {
    if (!given.isEmpty()) return given;
    const QString env = qEnvironmentVariable("WB_BOARD");
    if (!env.isEmpty()) return env;
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath("whiteboard-board"), here.filePath("../../src/whiteboard-board"),
          here.filePath("../src/whiteboard-board")}) {
        if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).canonicalFilePath();
    }
    return QStandardPaths::findExecutable("whiteboard-board");
}

// A termination signal ends the event loop, so the processes this tool started are ended too.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication& app) {
    if (::pipe(g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(130); });
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, onSignal);
}

// Children do not outlive this tool, even when it is killed outright.
void dieWithParent(QProcess& process) {
#ifdef __linux__
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    (void)process;
#endif
}

// Processes this tool started, ended when it ends.
struct Children {
    QProcess board;
    QProcess redis;
    std::unique_ptr<QLockFile> redisLock;  // freed after the destructor has ended the server

    ~Children() {
        // The board's end is reported only when it came of itself.
        QObject::disconnect(&board, &QProcess::finished, nullptr, nullptr);
        for (QProcess* p : {&board, &redis}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(1000);
            }
        }
    }
};

// The folder of the local session server's append-only file: the same one each time, so a
// restarted server (or tool) finds its sessions again; a second tool running meanwhile gets a
// folder of its own instead of sharing the first one's files.
QString localRedisDir(std::unique_ptr<QLockFile>& lock) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    for (int n = 0; n < 16; ++n) {
        const QString dir = base + (n == 0 ? QStringLiteral("/local-session") : QStringLiteral("/local-session-%1").arg(n));
        if (!QDir().mkpath(dir)) return QString();
        auto candidate = std::make_unique<QLockFile>(dir + QStringLiteral("/wbhost.lock"));
        if (candidate->tryLock(0)) {
            lock = std::move(candidate);
            return dir;
        }
    }
    return QString();
}

// A session server of our own on a free loopback port, for a board that should join at once. It
// keeps what it is given in an append-only file (flushed every second).
QString startLocalRedis(QProcess& redis, std::unique_ptr<QLockFile>& lock) {
    const QString server = QStandardPaths::findExecutable("redis-server");
    if (server.isEmpty()) return QString();
    const QString dir = localRedisDir(lock);
    if (dir.isEmpty()) return QString();
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return QString();
    const quint16 port = probe.serverPort();
    probe.close();
    dieWithParent(redis);
    redis.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    redis.setStandardOutputFile(QProcess::nullDevice());
    redis.start(server, {"--port", QString::number(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "yes",
                         "--appendfsync", "everysec", "--dir", dir});
    if (!redis.waitForStarted(3000)) return QString();
    std::cerr << "wbhost: session server 127.0.0.1:" << port << ", data in " << dir.toStdString() << std::endl;
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// How a process ended, for one line of the tool's output.
QString howItEnded(const QProcess& process) {
    // After a crash the exit code is the signal's number.
    if (process.exitStatus() == QProcess::CrashExit) return QStringLiteral("signal %1").arg(process.exitCode());
    return QStringLiteral("exit code %1").arg(process.exitCode());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives a whiteboard board over its host channel."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    QCommandLineOption socketOption(
        "socket", "Connect to the board listening on NAME instead of starting one.", "NAME");
    QCommandLineOption boardOption("board", "Board executable to start (default: found next to this tool).",
                                   "PATH");
    QCommandLineOption scriptOption("script", "Run the script FILE (\"-\" for standard input) and exit.",
                                    "FILE");
    QCommandLineOption joinOption("join", "Join a session as soon as the board is connected.");
    QCommandLineOption localOption("local-session",
                                   "Start a session server on a free loopback port and use it to join.");
    QCommandLineOption sessionOption("session", "Session id for Join.", "ID", "local");
    QCommandLineOption nameOption("name", "Name for Join.", "NAME", "Host");
    QCommandLineOption numberOption("number", "Own number for Join.", "NUMBER", "1001");
    QCommandLineOption ownerNumberOption("owner-number", "Owner's number for Join.", "NUMBER", "1001");
    QCommandLineOption participantOption("participant", "Join as a participant (default: owner).");
    QCommandLineOption infiniteOption("infinite", "Join an infinite board (default: bounded).");
    QCommandLineOption marsHostOption("mars-host", "Session server host:port for Join.", "HOST");
    QCommandLineOption timeoutOption(
        "connect-timeout",
        "With --socket: milliseconds to keep trying to connect. A board this tool starts is waited for as "
        "long as it runs.",
        "MS", "10000");
    parser.addOptions({socketOption, boardOption, scriptOption, joinOption, localOption, sessionOption,
                       nameOption, numberOption, ownerNumberOption, participantOption, infiniteOption,
                       marsHostOption, timeoutOption});
    parser.addPositionalArgument("board-args", "Arguments for a board this tool starts (after --).");

    // Only the window needs a display: the help, the version, a command line in error (which is
    // answered and ends the tool) and script mode run without one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bool windowless = !parser.parse(arguments) || parser.isSet(helpOption) ||
                            parser.isSet(QStringLiteral("help-all")) || parser.isSet(versionOption) ||
                            parser.isSet(scriptOption);
    // Qt would take --session and --name (its X11 session and window class) for itself and hide
    // them from the parser, and the arguments after "--" are the board's: Qt sees none of them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (windowless)
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    else
        app = std::make_unique<QApplication>(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("wbhost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WB_VERSION));
    quitOnSignals(*app);
    parser.process(arguments);
    const bool scriptMode = parser.isSet(scriptOption);

    // A script that cannot be read ends the tool before a board is started for it.
    const QString scriptFile = parser.value(scriptOption);
    QStringList scriptLines;
    if (scriptMode && scriptFile != QLatin1String("-")) {
        QFile in(scriptFile);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::cerr << "wbhost: cannot read " << scriptFile.toStdString() << ": "
                      << in.errorString().toStdString() << std::endl;
            return 2;
        }
        QTextStream stream(&in);
        while (!stream.atEnd()) scriptLines.append(stream.readLine());
    }

    auto children = std::make_unique<Children>();
    QString socketName = parser.value(socketOption);
    QString boardProgram;
    if (socketName.isEmpty()) {
        boardProgram = findBoard(parser.value(boardOption));
        if (boardProgram.isEmpty()) {
            std::cerr << "wbhost: no board executable found (use --board or --socket)" << std::endl;
            return 2;
        }
    }

    HostWindow::JoinDefaults defaults;
    defaults.sessionId = parser.value(sessionOption);
    defaults.nickName = parser.value(nameOption);
    defaults.number = parser.value(numberOption);
    defaults.ownerNumber = parser.value(ownerNumberOption);
    defaults.owner = !parser.isSet(participantOption);
    defaults.infinite = parser.isSet(infiniteOption);
    defaults.marsHost = parser.value(marsHostOption);
    if (parser.isSet(localOption) && defaults.marsHost.isEmpty()) {
        defaults.marsHost = startLocalRedis(children->redis, children->redisLock);
        if (defaults.marsHost.isEmpty())
            std::cerr << "wbhost: no redis-server, the board joins without a session server" << std::endl;
    }

    HostConnection connection;
    QProcessEnvironment boardEnv = QProcessEnvironment::systemEnvironment();
    // The window and the board it starts share the screen: the window at the right edge, the board
    // told its place beside it (a screen nobody looks at, the offscreen platform's, is not shared).
    std::unique_ptr<HostWindow> window;
    if (!scriptMode) {
        window = std::make_unique<HostWindow>(connection, defaults);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // A little more than the controls need, for a window manager's frame.
            const QSize least = window->minimumSizeHint() + QSize(16, 40);
            const WindowLayout layout = WindowLayout::compute(screen->availableGeometry(), least.width(),
                                                              QSize(900, std::max(640, least.height())));
            WindowFit::apply(*window, layout.host, QSize(), QStringLiteral("host"));
            boardEnv.insert(QStringLiteral("WHITEBOARD_GEOMETRY"), WindowFit::geometryText(layout.board));
        } else {
            window->resize(900, 640);
        }
    }

    if (!boardProgram.isEmpty()) {
        socketName = QStringLiteral("wbhost-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        boardEnv.insert(QStringLiteral("PELMORA_PLUGIN_SOCKET"), socketName);
        children->board.setProcessEnvironment(boardEnv);
        // The board's log lines go to this tool's standard error.
        children->board.setProcessChannelMode(QProcess::ForwardedChannels);
        dieWithParent(children->board);
        children->board.start(boardProgram, parser.positionalArguments());
        if (!children->board.waitForStarted(5000)) {
            std::cerr << "wbhost: cannot start " << boardProgram.toStdString() << ": "
                      << children->board.errorString().toStdString() << std::endl;
            return 2;
        }
    }

    // A board of our own is waited for while it runs, however slowly it starts on a loaded
    // machine; only a board named by --socket, which may never come, has a time-out.
    const bool ownBoard = children->board.state() != QProcess::NotRunning;
    const int connectTimeout = ownBoard ? -1 : parser.value(timeoutOption).toInt();
    if (ownBoard) {
        QObject::connect(&children->board, &QProcess::finished, &connection, [&children, &connection] {
            const QString how = howItEnded(children->board);
            if (connection.isConnecting()) {
                connection.giveUp(QStringLiteral("the board ended (%1) before it opened its channel").arg(how));
                return;
            }
            std::cerr << "wbhost: the board ended (" << how.toStdString() << ")" << std::endl;
        });
    }
    int exitCode = 0;

    if (scriptMode) {
        auto script = std::make_unique<HostScript>(
            [&connection](const QString& type, const QString& message) {
                return connection.sendCommand(type, message);
            },
            printLine);
        QObject::connect(&connection, &HostConnection::callbackReceived, script.get(),
                         &HostScript::onCallback);
        QObject::connect(&connection, &HostConnection::replyReceived, script.get(), &HostScript::onReply);
        QObject::connect(&connection, &HostConnection::errorReceived, script.get(), &HostScript::onError);
        QObject::connect(script.get(), &HostScript::finished, app.get(),
                         [](int code) { QCoreApplication::exit(code); });
        QObject::connect(&connection, &HostConnection::connectFailed, app.get(), [](const QString& reason) {
            printLine(QStringLiteral("!! cannot connect: ") + reason);
            QCoreApplication::exit(2);
        });
        QObject::connect(&connection, &HostConnection::disconnected, app.get(), [&script, &children] {
            if (script->isFinished()) return;
            printLine(QStringLiteral("!! the board closed the channel"));
            // A board of ours that closed its channel is ending: how it ended is said before we go.
            if (children->board.state() != QProcess::NotRunning) children->board.waitForFinished(3000);
            QCoreApplication::exit(3);
        });

        // Lines are held until the board is connected.
        auto held = std::make_shared<QStringList>();
        auto inputEnded = std::make_shared<bool>(false);
        auto feed = [&connection, &script, held, inputEnded](const QString& line, bool end) {
            if (!connection.isConnected()) {
                if (end)
                    *inputEnded = true;
                else
                    held->append(line);
                return;
            }
            if (end)
                script->endInput();
            else
                script->appendLine(line);
        };
        QObject::connect(&connection, &HostConnection::connected, script.get(), [&script, held, inputEnded] {
            printLine(QStringLiteral("-- connected"));
            for (const QString& line : *held) script->appendLine(line);
            held->clear();
            if (*inputEnded) script->endInput();
        });
        if (defaults.marsHost.size() > 0)
            printLine(QStringLiteral("-- session server ") + MarsHostText::redacted(defaults.marsHost));

        std::unique_ptr<InputLineRelay> input;
        if (scriptFile == "-") {
            // Standard input is read line by line as it comes, so a test can write the next line
            // after acting on what the board reported.
            input = std::make_unique<InputLineRelay>(
                script.get(), [feed](const QString& line) { feed(line, false); },
                [feed] { feed(QString(), true); });
            input->start([](std::string& line) { return bool(std::getline(std::cin, line)); });
        } else {
            *held = scriptLines;
            *inputEnded = true;
        }
        connection.connectTo(socketName, connectTimeout);
        exitCode = app->exec();
        // The input may end while we are ending: nothing reaches the script once it is gone.
        input.reset();
        script.reset();
    } else {
        window->show();
        QObject::connect(&connection, &HostConnection::connectFailed, window.get(),
                         [](const QString& reason) {
                             std::cerr << "wbhost: cannot connect: " << reason.toStdString() << std::endl;
                         });
        if (parser.isSet(joinOption) || parser.isSet(localOption))
            QObject::connect(&connection, &HostConnection::connected, window.get(),
                             [&window] { window->join(); });
        connection.connectTo(socketName, connectTimeout);
        exitCode = app->exec();
        window.reset();
    }
    children.reset();
    // The standard-input reader may still be blocked in a read.
    std::fflush(stdout);
    std::_Exit(exitCode);
}
