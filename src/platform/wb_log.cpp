#include "platform/wb_log.h"

#include <QtGlobal>

namespace WbLog {
// Straight to Qt's message output, which filters and hands the line to the installed handler as
// qDebug() would: building a QDebug stream for a finished line costs more than the line, and
// a peer's burst logs several lines per stroke.
void log(const QString& line) { qt_message_output(QtDebugMsg, QMessageLogContext(), line); }
void log(const std::string& line) { log(QString::fromStdString(line)); }
void log(const char* line) { log(QString::fromUtf8(line)); }
}  // namespace WbLog
