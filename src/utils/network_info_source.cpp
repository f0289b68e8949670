/*
 * Answers which links are up and whether the internet is reachable, either from Qt's network
 * information or by scanning the interfaces on a timer. The factory chooses once, by the
 * reachability the backend reports at creation. Both sources look up the base class's callbacks
 * when a change fires, so these may be set or cleared while watching. The polling source reports
 * changed link kinds only and leaves the reachability callback uncalled, so its user has to ask
 * hasInternetAccess() after such a change.
 */
#include "utils/network_info_source.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>
#include <algorithm>

#include "platform/wb_log.h"

namespace {

// Qt names one medium at a time, so the list has one entry. An unknown medium still counts as a
// link, `other`, because the caller has ruled out a disconnected state first.
std::vector<ConnectivityResult> kindsOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectivityResult::wifi};
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectivityResult::ethernet};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectivityResult::mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectivityResult::bluetooth};
        case QNetworkInformation::TransportMedium::Unknown:
            break;
    }
    return {ConnectivityResult::other};
}

class QtNetworkInfoSource final : public NetworkInfoSource {
public:
    explicit QtNetworkInfoSource(QNetworkInformation* info) : info_(info) {}
    ~QtNetworkInfoSource() override { stopWatching(); }

    std::vector<ConnectivityResult> checkConnectivity() override {
        if (info_->reachability() == QNetworkInformation::Reachability::Disconnected) {
            return {ConnectivityResult::none};
        }
        return kindsOf(info_->transportMedium());
    }

    bool hasInternetAccess() override {
        // Local or site reachability, a link without the wider internet, answers false.
        return info_->reachability() == QNetworkInformation::Reachability::Online;
    }

    void startWatching() override {
        stopWatching();
        // The guard is the context object of both connections, so destroying it ends them
        // together, and a second start does not double the notifications.
        guard_ = std::make_unique<QObject>();
        QObject::connect(info_, &QNetworkInformation::transportMediumChanged, guard_.get(), [this] {
            if (onConnectivityChanged) onConnectivityChanged(checkConnectivity());
        });
        QObject::connect(
            info_, &QNetworkInformation::reachabilityChanged, guard_.get(),
            [this](QNetworkInformation::Reachability r) {
                // A lost link changes the kinds too; the checker's verdict follows.
                if (onConnectivityChanged && r == QNetworkInformation::Reachability::Disconnected) {
                    onConnectivityChanged(checkConnectivity());
                }
                // A step from Online to Site sends just false here, while a lost link sends the
                // kinds first and then false.
                if (onReachabilityChanged) {
                    onReachabilityChanged(r == QNetworkInformation::Reachability::Online);
                }
            });
    }

    void stopWatching() override { guard_.reset(); }

    QString name() const override { return QStringLiteral("qt:") + info_->backendName(); }

private:
    // Borrowed from the loader and never deleted here.
    QNetworkInformation* info_;
    std::unique_ptr<QObject> guard_;  // disconnects on reset
};

// Without a backend: a running, non-loopback interface with an address counts as a link, and a
// link counts as the internet (there is no probe of outside hosts).
class PollingNetworkInfoSource final : public NetworkInfoSource {
public:
    PollingNetworkInfoSource(TimerSource& timers, int pollMs) : timers_(timers), pollMs_(pollMs) {}

    std::vector<ConnectivityResult> checkConnectivity() override {
        std::vector<ConnectivityResult> kinds;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            const auto flags = iface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
                flags.testFlag(QNetworkInterface::IsLoopBack) || iface.addressEntries().isEmpty()) {
                continue;
            }
            // Interface types without a case below stay `other`.
            ConnectivityResult kind = ConnectivityResult::other;
            switch (iface.type()) {
                case QNetworkInterface::Wifi:
                    kind = ConnectivityResult::wifi;
                    break;
                case QNetworkInterface::Ethernet:
                    kind = ConnectivityResult::ethernet;
                    break;
                case QNetworkInterface::Virtual:
                    kind = ConnectivityResult::vpn;
                    break;
                default:
                    break;
            }
            // Two wired interfaces give a single `ethernet`, and the kinds stand in the order in
            // which they were first met.
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
        }
        // The list is never empty: without a link it is exactly {none}, the form that
        // hasInternetAccess() tests for.
        if (kinds.empty()) kinds.push_back(ConnectivityResult::none);
        return kinds;
    }

    bool hasInternetAccess() override {
        const auto kinds = checkConnectivity();
        return !(kinds.size() == 1 && kinds.front() == ConnectivityResult::none);
    }

    void startWatching() override {
        // The baseline is taken before the timer starts, so a tick reports only what differs from
        // the state at the start.
        last_ = checkConnectivity();
        timer_ = timers_.startPeriodic(pollMs_, [this] {
            auto kinds = checkConnectivity();
            // This comparison minds the order: the same kinds met in another order count as a
            // change here.
            if (kinds == last_) return;
            last_ = kinds;
            if (onConnectivityChanged) onConnectivityChanged(std::move(kinds));
        });
    }

    void stopWatching() override { timer_.reset(); }

    QString name() const override { return QStringLiteral("interface-poll"); }

private:
    TimerSource& timers_;
    int pollMs_;
    std::vector<ConnectivityResult> last_;
    std::unique_ptr<TimerHandle> timer_;
};

}  // namespace

QNetworkInformation* NetworkInfoSource::loadDefaultBackend() {
    // An instance that is already there is reused, and a backend is loaded only when there is
    // none.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return nullptr;
    }
    return QNetworkInformation::instance();
}

std::unique_ptr<NetworkInfoSource> NetworkInfoSource::create(BackendLoader loader, TimerSource& timers,
                                                             int pollMs) {
    // An empty loader counts as no backend and so selects the polling source.
    QNetworkInformation* info = loader ? loader() : nullptr;
    // A backend that cannot tell (no daemon behind it) is as good as none.
    if (info && info->reachability() != QNetworkInformation::Reachability::Unknown) {
        return std::make_unique<QtNetworkInfoSource>(info);
    }
    WbLog::log("no network information backend answers; polling the network interfaces");
    return std::make_unique<PollingNetworkInfoSource>(timers, pollMs);
}
