/*
 * Turns link kinds, and a whole status made of them, into text.
 */
#include "utils/network_status.h"

#include <QStringList>

QString toString(ConnectivityResult kind) {
    switch (kind) {
        case ConnectivityResult::none:
            return QStringLiteral("ConnectivityResult.none");
        case ConnectivityResult::wifi:
            return QStringLiteral("ConnectivityResult.wifi");
        case ConnectivityResult::ethernet:
            return QStringLiteral("ConnectivityResult.ethernet");
        case ConnectivityResult::mobile:
            return QStringLiteral("ConnectivityResult.mobile");
        case ConnectivityResult::bluetooth:
            return QStringLiteral("ConnectivityResult.bluetooth");
        case ConnectivityResult::vpn:
            return QStringLiteral("ConnectivityResult.vpn");
        case ConnectivityResult::other:
            return QStringLiteral("ConnectivityResult.other");
    }
    // Reached only by a value outside the enum, such as one made by a cast, and answers a null
    // string.
    return {};
}

NetworkStatus::NetworkStatus(std::vector<ConnectivityResult> connectivity, bool hasInternet)
    : connectivity(std::move(connectivity)), hasInternet(hasInternet) {}

QString NetworkStatus::toString() const {
    QStringList kinds;
    // The leading :: is needed: a plain toString would find this member, which takes no argument.
    for (ConnectivityResult kind : connectivity) kinds << ::toString(kind);
    // Kinds wifi and vpn without internet give "NetworkStatus([ConnectivityResult.wifi,
    // ConnectivityResult.vpn], 实际可用: false)".
    return QStringLiteral("NetworkStatus([") + kinds.join(QStringLiteral(", ")) +
           QStringLiteral("], 实际可用: ") +
           (hasInternet ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")");
}
