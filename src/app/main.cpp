#include <QApplication>
#include <QStringList>
#include <memory>
#include <utility>

#include "api/whiteboard_repository.h"
#include "app/ending_signals.h"
#include "app/my_app.h"
#include "platform/wb_log.h"
#include "platform/wb_resources.h"
#include "plugins/local_socket_host_channel.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/cursor_indicator/custom_cursor_manager.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    MyApp root(QCoreApplication::arguments().mid(1));
    // Ended by a signal (the host tool's SIGTERM, Ctrl+C, a closed terminal) as by a window close:
    // the session is left or closed and the socket file goes with the channel.
    EndingSignals::install(
        [&root](int signal) {
            WbLog::log(QStringLiteral("---f signal %1: the board ends as on a window close").arg(signal));
            if (FWhiteboardStatus* window = root.window()) window->close();
            QCoreApplication::quit();
        },
        &app);
    // The channel opens first, so a host that started this board finds it at once, however long
    // the rest of start-up takes on a loaded machine; what the host sends waits in the socket until
    // the screen takes commands, which it does before the event loop runs.
    auto early = std::make_shared<LocalSocketHostChannel>();
    early->listen();
    FWhiteBoardStatusState::hostChannelFactory = [early]() mutable {
        if (early) return std::shared_ptr<HostChannel>(std::exchange(early, nullptr));
        auto channel = std::make_shared<LocalSocketHostChannel>();
        channel->listen();
        return std::shared_ptr<HostChannel>(channel);
    };
    early.reset();
    // Each page loader downloads peers' picture backgrounds through a repository of its own over
    // the shared web client.
    WhiteboardImageDownloader::factory = [] { return std::make_shared<WhiteboardRepository>(); };
    // Touch and stylus arrive as their own events; mouse events made up from them are not wanted.
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
    WbResources::ensureLoaded();
    CustomCursorManager::registerToolCursors();
    root.show();
    return app.exec();
}
