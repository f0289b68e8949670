/*
 * Binds the arrow line payload to the shared action message, inheriting its constructor and match
 * test.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_arrow_line_data.h"

class KIVDrawerDrawArrowLineMsg final : public DrawerActionDataMsg<KIVDrawerDrawArrowLineData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
