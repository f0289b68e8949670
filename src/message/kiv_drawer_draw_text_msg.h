#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_text_data.h"

class KIVDrawerDrawTextMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawTextData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
