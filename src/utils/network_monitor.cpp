/*
 * Keeps the latest link kinds and reachability of its source and passes them to one listener when
 * they differ from the last status emitted. start() hooks the source's callbacks, begins watching
 * and reads the state itself, so the first push does not wait for a change. A status counts as
 * emitted even without a listener, so the listener has to be set before start(), and again after
 * dispose(), which drops it.
 */
#include "utils/network_monitor.h"

#include <algorithm>
#include <exception>

#include "platform/wb_log.h"

NetworkMonitor::NetworkMonitor(std::unique_ptr<NetworkInfoSource> source) : source_(std::move(source)) {}

NetworkMonitor::~NetworkMonitor() { dispose(); }

void NetworkMonitor::onStatusChanged(std::function<void(const NetworkStatus&)> listener) {
    listener_ = std::move(listener);
}

void NetworkMonitor::start() {
    if (isStarted || !source_) return;
    isStarted = true;
    source_->onConnectivityChanged = [this](std::vector<ConnectivityResult> kinds) {
        lastConnectivity_ = std::move(kinds);
        // Asked again with each change of kinds, because a polling source never calls the
        // reachability callback.
        lastReachable_ = source_->hasInternetAccess();
        push();
    };
    source_->onReachabilityChanged = [this](bool reachable) {
        lastReachable_ = reachable;
        push();
    };
    source_->startWatching();
    lastConnectivity_ = source_->checkConnectivity();
    lastReachable_ = source_->hasInternetAccess();
    push();
}

void NetworkMonitor::dispose() {
    if (source_) {
        source_->stopWatching();
        source_->onConnectivityChanged = nullptr;
        source_->onReachabilityChanged = nullptr;
    }
    listener_ = nullptr;
    isStarted = false;
}

bool NetworkMonitor::compareConnectivityLists(const std::vector<ConnectivityResult>& a,
                                              const std::vector<ConnectivityResult>& b) {
    if (a.size() != b.size()) return false;
    const auto containsAll = [](const auto& x, const auto& y) {
        return std::all_of(y.begin(), y.end(),
                           [&x](auto k) { return std::find(x.begin(), x.end(), k) != x.end(); });
    };
    // Repeats count only towards the length: [wifi, wifi, vpn] equals [wifi, vpn, vpn].
    return containsAll(a, b) && containsAll(b, a);
}

void NetworkMonitor::push() {
    if (lastEmitted_ && compareConnectivityLists(lastEmitted_->connectivity, lastConnectivity_) &&
        lastEmitted_->hasInternet == lastReachable_) {
        return;
    }
    lastEmitted_ = NetworkStatus(lastConnectivity_, lastReachable_);
    if (!listener_) return;
    try {
        listener_(*lastEmitted_);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("network status handler failed: ") + QString::fromUtf8(e.what()));
    }
}
