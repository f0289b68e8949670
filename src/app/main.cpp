#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Whiteboard"));
    window.resize(1600, 900);
    window.show();
    return app.exec();
}
