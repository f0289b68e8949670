/*
 * Line form of the shared action message, which matches on class, type and action pointer.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_line_data.h"

class KIVDrawerDrawLineMsg final : public DrawerActionDataMsg<KIVDrawerDrawLineData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
