#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_hexagon_data.h"

class KIVDrawerDrawHexagonMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawHexagonData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
