#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_rect_data.h"

class KIVDrawerDrawRectMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawRectData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
