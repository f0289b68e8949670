#pragma once

#include <QString>
#include <vector>

// A kind of network link the computer reports.
enum class ConnectivityResult {
    none = 0,
    wifi = 1,
    ethernet = 2,
    mobile = 3,
    bluetooth = 4,
    vpn = 5,
    other = 6
};

[[nodiscard]] QString toString(ConnectivityResult kind);

// What the network monitor reports: the link kinds and whether the internet is really reachable.
class NetworkStatus {
public:
    NetworkStatus() = default;
    NetworkStatus(std::vector<ConnectivityResult> connectivity, bool hasInternet);

    std::vector<ConnectivityResult> connectivity{ConnectivityResult::none};
    bool hasInternet = false;

    // "NetworkStatus([ConnectivityResult.wifi], 实际可用: true)".
    [[nodiscard]] QString toString() const;
};
