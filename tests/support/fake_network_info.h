#pragma once

#include <QString>
#include <vector>

#include "utils/network_info_source.h"

namespace testsupport {

// A network information source that tests drive: a Wi-Fi link that reaches the internet until a
// test changes it, and whether change notifications are being watched.
class FakeNetworkInfo final : public NetworkInfoSource {
public:
    std::vector<ConnectivityResult> kinds{ConnectivityResult::wifi};
    bool online = true;
    bool watching = false;

    std::vector<ConnectivityResult> checkConnectivity() override { return kinds; }
    bool hasInternetAccess() override { return online; }
    void startWatching() override { watching = true; }
    void stopWatching() override { watching = false; }
    QString name() const override { return "fake"; }

    // The link kinds change (and the verdict with them), as the system reports it.
    void change(std::vector<ConnectivityResult> k, bool o);
    // The reachability checker's verdict changes.
    void reach(bool o);
};

}  // namespace testsupport
