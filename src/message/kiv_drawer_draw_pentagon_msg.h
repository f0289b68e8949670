#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_pentagon_data.h"

class KIVDrawerDrawPentagonMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawPentagonData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
