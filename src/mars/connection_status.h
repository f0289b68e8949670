#pragma once

#include <QString>

#include <cstdint>
#include <optional>

enum class ConnectionStatus : int {
    startConnect = 0,
    connecting = 1,
    connected = 2,
    disConnected = 3,
    failed = 4,
    closed = 99,
};

namespace ConnectionStatusUtil {
// The member with that code, or none for codes that are not connection states.
[[nodiscard]] std::optional<ConnectionStatus> fromValue(int64_t code);
// "ConnectionStatus.connected" and so on.
[[nodiscard]] QString toString(ConnectionStatus status);
}  // namespace ConnectionStatusUtil
