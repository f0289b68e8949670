#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "utils/network_status.h"
#include "utils/timer_source.h"

class QNetworkInformation;

// The computer's connectivity service and reachability checker behind one seam: Qt's network
// information when a backend loads, otherwise a poll of the network interfaces.
class NetworkInfoSource {
public:
    virtual ~NetworkInfoSource() = default;

    [[nodiscard]] virtual std::vector<ConnectivityResult> checkConnectivity() = 0;
    [[nodiscard]] virtual bool hasInternetAccess() = 0;
    // Starts and stops the change notifications below.
    virtual void startWatching() = 0;
    virtual void stopWatching() = 0;
    [[nodiscard]] virtual QString name() const = 0;

    // The link kinds changed / the reachability checker's verdict changed.
    std::function<void(std::vector<ConnectivityResult>)> onConnectivityChanged;
    std::function<void(bool reachable)> onReachabilityChanged;

    // Loads a backend and answers Qt's instance, or null when none loads.
    using BackendLoader = std::function<QNetworkInformation*()>;
    [[nodiscard]] static QNetworkInformation* loadDefaultBackend();
    // Qt's network information when `loader` gives one, else the interface poll (every `pollMs`).
    [[nodiscard]] static std::unique_ptr<NetworkInfoSource> create(
        BackendLoader loader = &loadDefaultBackend, TimerSource& timers = TimerSource::standard(),
        int pollMs = 5000);
};
