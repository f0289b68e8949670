/*
 * New state is stored before the matching handler runs, so a handler that queries the source sees
 * current values.
 */
#include "support/fake_network_info.h"

#include <utility>

namespace testsupport {

void FakeNetworkInfo::change(std::vector<ConnectivityResult> k, bool o) {
    kinds = std::move(k);
    online = o;
    if (onConnectivityChanged) onConnectivityChanged(kinds);
}

void FakeNetworkInfo::reach(bool o) {
    online = o;
    if (onReachabilityChanged) onReachabilityChanged(o);
}

}  // namespace testsupport
