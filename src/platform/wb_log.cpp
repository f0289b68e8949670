#include "platform/wb_log.h"

#include <QDebug>

namespace WbLog {
void log(const QString& line) { qDebug().noquote() << line; }
void log(const std::string& line) { log(QString::fromStdString(line)); }
void log(const char* line) { log(QString::fromUtf8(line)); }
}  // namespace WbLog
