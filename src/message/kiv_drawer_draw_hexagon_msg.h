/*
 * Hexagon form of the shared action message; construction, getters and matching come from the
 * template.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_hexagon_data.h"

class KIVDrawerDrawHexagonMsg final : public DrawerActionDataMsg<KIVDrawerDrawHexagonData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
