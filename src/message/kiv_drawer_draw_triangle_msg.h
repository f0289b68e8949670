/*
 * Triangle form of the shared action message, kept a separate class for the typeid comparison.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_triangle_data.h"

class KIVDrawerDrawTriangleMsg final : public DrawerActionDataMsg<KIVDrawerDrawTriangleData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
