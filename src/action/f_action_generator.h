#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/wb_random.h"

class FAction;
class FPage;

// The generic action factory: creators by type code, and the maker of action ids.
class FActionGenerator {
public:
    using Creator = std::function<std::shared_ptr<FAction>(const std::shared_ptr<FPage>& page)>;

    FActionGenerator();

    // Creators in registration order; a later registration of a code replaces the earlier one.
    std::vector<std::pair<int, Creator>> creators;
    // One number per createAction call, failed ones included; the first action gets 1.
    int counter = 0;
    WbRandom random;

    void addCreator(int type, Creator creator);
    [[nodiscard]] bool hasCreator(int type) const;

    // A new action of the kind registered for `type` with a new id, or none for an unregistered
    // code or a creator that failed.
    [[nodiscard]] std::shared_ptr<FAction> createAction(int type, const std::shared_ptr<FPage>& page);

    // Three random capital letters from A to Y.
    [[nodiscard]] QString generateActionMapId();

    // The seconds since the epoch as the shortest decimal with a fraction: 1700000000.12, S.0, S.005.
    [[nodiscard]] static QString secondsText(qint64 ms);
};
