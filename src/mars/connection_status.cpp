#include "mars/connection_status.h"

namespace ConnectionStatusUtil {

std::optional<ConnectionStatus> fromValue(int64_t code) {
    switch (code) {
        case 0: return ConnectionStatus::startConnect;
        case 1: return ConnectionStatus::connecting;
        case 2: return ConnectionStatus::connected;
        case 3: return ConnectionStatus::disConnected;
        case 4: return ConnectionStatus::failed;
        case 99: return ConnectionStatus::closed;
        default: return std::nullopt;
    }
}

QString toString(ConnectionStatus status) {
    const char* name = "";
    switch (status) {
        case ConnectionStatus::startConnect: name = "startConnect"; break;
        case ConnectionStatus::connecting: name = "connecting"; break;
        case ConnectionStatus::connected: name = "connected"; break;
        case ConnectionStatus::disConnected: name = "disConnected"; break;
        case ConnectionStatus::failed: name = "failed"; break;
        case ConnectionStatus::closed: name = "closed"; break;
    }
    return QStringLiteral("ConnectionStatus.") + QLatin1String(name);
}

}  // namespace ConnectionStatusUtil
