// The loopback HTTP server of the end-to-end tests:
//
//   loopback_http
// prints "port N" once it listens on 127.0.0.1:N, then serves until it is ended:
//   /red.png     a 400 x 400 picture of pure red
//   /bomb.png    a picture of 30000 x 30000 pixels of one colour, a few hundred KB
//   /endless.png a body that never ends
//   /silent.png  no answer at all
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "support/flat_png.h"
#include "support/loopback_http.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    testsupport::LoopbackHttp http;
    if (!http.port()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    QImage red(400, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    using Mode = testsupport::LoopbackHttp::Mode;
    http.answers["/red.png"] = {200, png};
    http.answers["/bomb.png"] = {200, testsupport::flatPng(30000, 30000)};
    http.answers["/endless.png"] = {200, {}, Mode::endless};
    http.answers["/silent.png"] = {200, {}, Mode::silent};
    std::printf("port %u\n", unsigned(http.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
