#include "app/my_app.h"

#include <QLocale>

#include "ui/f_whiteboard_status.h"

MyApp::MyApp(QStringList args) : arguments(std::move(args)) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

MyApp::~MyApp() = default;

void MyApp::show() {
    home = std::make_unique<FWhiteboardStatus>(arguments);
    home->setWindowTitle(QString());
    home->resize(1600, 900);
    home->show();
}
