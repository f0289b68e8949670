#include "app/my_app.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <optional>

#include "platform/wb_log.h"
#include "ui/f_whiteboard_status.h"
#include "ui/window_fit.h"

namespace {

// The window's size when nobody says otherwise: the canvas at 1600 x 900.
constexpr QSize kDefaultClient(1600, 900);
// A place smaller than this is taken for a mistake.
constexpr int kMinSide = 100;

// Where the window goes: into the rectangle the host asked for in WHITEBOARD_GEOMETRY (its frame
// included), else at the top left of the screen; never beyond the screen's free area. A screen
// nobody looks at (the offscreen platform's) bounds nothing.
void placeWindow(QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.resize(kDefaultClient);
        return;
    }
    const QString asked = qEnvironmentVariable("WHITEBOARD_GEOMETRY");
    const std::optional<QRect> rect = asked.isEmpty() ? std::nullopt : WindowFit::parseGeometry(asked);
    if (!asked.isEmpty() && !rect)
        WbLog::log(QStringLiteral("---f WHITEBOARD_GEOMETRY is not WIDTHxHEIGHT+X+Y, ignored: ") + asked);
    QScreen* screen = rect ? QGuiApplication::screenAt(rect->center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(kDefaultClient);
        return;
    }
    const QRect area = screen->availableGeometry();
    if (rect) {
        const QRect inside = rect->intersected(area);
        if (inside.width() >= kMinSide && inside.height() >= kMinSide) {
            WindowFit::apply(window, inside, QSize(), QStringLiteral("board"));
            return;
        }
        WbLog::log(QStringLiteral("---f WHITEBOARD_GEOMETRY %1 leaves too little of the screen's %2, ignored")
                       .arg(asked, WindowFit::geometryText(area)));
    }
    WindowFit::apply(window, area, kDefaultClient, QStringLiteral("board"));
}

}  // namespace

MyApp::MyApp(QStringList args) : arguments(std::move(args)) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

MyApp::~MyApp() = default;

void MyApp::show() {
    home = std::make_unique<FWhiteboardStatus>(arguments);
    home->setWindowTitle(QString());
    placeWindow(*home);
    home->show();
}
