/*
 * Rhombus form of the shared action message, taking a type id and a payload record.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_rhombus_data.h"

class KIVDrawerDrawRhombusMsg final : public DrawerActionDataMsg<KIVDrawerDrawRhombusData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
