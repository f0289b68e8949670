#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "utils/network_info_source.h"
#include "utils/network_status.h"

// Watches the computer's network and reports each change of link kinds or reachability once.
class NetworkMonitor {
public:
    explicit NetworkMonitor(std::unique_ptr<NetworkInfoSource> source = NetworkInfoSource::create());
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    // The status stream (one listener).
    void onStatusChanged(std::function<void(const NetworkStatus&)> listener);
    // Starts watching and pushes the current status (once; again only after dispose).
    void start();
    void dispose();

    // Same length and, taken as sets, each contains every element of the other.
    [[nodiscard]] static bool compareConnectivityLists(const std::vector<ConnectivityResult>& a,
                                                       const std::vector<ConnectivityResult>& b);

    [[nodiscard]] bool started() const { return isStarted; }
    [[nodiscard]] const NetworkInfoSource& source() const { return *source_; }

private:
    void push();

    std::unique_ptr<NetworkInfoSource> source_;
    std::function<void(const NetworkStatus&)> listener_;
    bool isStarted = false;
    std::vector<ConnectivityResult> lastConnectivity_{ConnectivityResult::none};
    bool lastReachable_ = false;
    std::optional<NetworkStatus> lastEmitted_;
};
