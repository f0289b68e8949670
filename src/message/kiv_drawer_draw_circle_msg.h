#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_circle_data.h"

class KIVDrawerDrawCircleMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawCircleData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
