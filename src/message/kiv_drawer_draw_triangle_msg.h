#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_triangle_data.h"

class KIVDrawerDrawTriangleMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawTriangleData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
