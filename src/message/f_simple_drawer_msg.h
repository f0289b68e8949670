/*
 * Declares the single-payload message that the copy and page messages build on; one variant holds
 * the payload, and the getters and the match test read it.
 */
#pragma once

#include <memory>
#include <variant>

#include "message/kiv_drawer_message.h"
#include "message/page_change_data.h"
#include "message/resize_layer_data.h"
#include "message/update_graphic_data.h"

class FAction;
class FPage;

// A message with one payload object. Payloads compare by identity; two absent payloads are equal.
class FSimpleDrawerMsg : public KIVDrawerMessage {
public:
    using Data = std::variant<std::monostate, std::shared_ptr<FAction>, std::shared_ptr<FPage>,
                              std::shared_ptr<UpdateGraphicData>, std::shared_ptr<ResizeLayerData>,
                              std::shared_ptr<PageChangeData>>;

    // With no payload given, the variant holds its first alternative, monostate, and both
    // getAction and getPage return null.
    explicit FSimpleDrawerMsg(int type, Data payload = {});

    // KIVPageMsg::getPageData reads this with std::get, which throws if another alternative has
    // been assigned.
    Data data;

    [[nodiscard]] const Data& getData() const { return data; }
    [[nodiscard]] std::shared_ptr<FAction> getAction() const override;
    [[nodiscard]] std::shared_ptr<FPage> getPage() const;
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override;
};
