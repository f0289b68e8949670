#pragma once

#include <memory>

#include "message/f_simple_drawer_msg.h"

// fpage_change: the queue keeps the first message's old page and takes the newest message's new page.
class KIVPageMsg : public FSimpleDrawerMsg {
public:
    KIVPageMsg(int type, std::shared_ptr<PageChangeData> payload);

    // The payload; never none.
    [[nodiscard]] std::shared_ptr<PageChangeData> getPageData() const;
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override;
};
