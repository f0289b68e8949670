#include <QApplication>
#include <QStringList>

#include "app/my_app.h"
#include "platform/wb_resources.h"
#include "plugins/local_socket_host_channel.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/cursor_indicator/custom_cursor_manager.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Touch and stylus arrive as their own events; mouse events made up from them are not wanted.
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
    WbResources::ensureLoaded();
    // The host drives the board over a local socket ($PELMORA_PLUGIN_SOCKET or "pelmora_plugin").
    FWhiteBoardStatusState::hostChannelFactory = [] {
        auto channel = std::make_shared<LocalSocketHostChannel>();
        channel->listen();
        return std::shared_ptr<HostChannel>(channel);
    };
    CustomCursorManager::registerToolCursors();
    MyApp root(QCoreApplication::arguments().mid(1));
    root.show();
    return app.exec();
}
