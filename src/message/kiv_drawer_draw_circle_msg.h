/*
 * Instantiates the shared action message for circles; matching needs the same circle action
 * object.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_circle_data.h"

class KIVDrawerDrawCircleMsg final : public DrawerActionDataMsg<KIVDrawerDrawCircleData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
