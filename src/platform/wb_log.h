#pragma once

#include <QString>

#include <string>

// All of the board's log lines go through here (over qDebug), so tests can capture them with a
// Qt message handler.
namespace WbLog {
void log(const QString& line);
void log(const std::string& line);
void log(const char* line);
}  // namespace WbLog
