#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_line_data.h"

class KIVDrawerDrawLineMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawLineData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
