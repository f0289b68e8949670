#include <QApplication>
#include <QStringList>

#include "action/f_action_type.h"
#include "app/my_app.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_resources.h"
#include "ui/cursor_indicator/custom_cursor_manager.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Touch and stylus arrive as their own events; mouse events made up from them are not wanted.
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
    WbResources::ensureLoaded();
    KIVDrawerMessageType::initialize();
    FActionType::initialize();
    CustomCursorManager::registerToolCursors();
    MyApp root(QCoreApplication::arguments().mid(1));
    root.show();
    return app.exec();
}
