#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_rhombus_data.h"

class KIVDrawerDrawRhombusMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawRhombusData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
