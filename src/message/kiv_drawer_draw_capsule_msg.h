#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_capsule_data.h"

class KIVDrawerDrawCapsuleMsg final : public KIVDrawerActionDataMsg<KIVDrawerDrawCapsuleData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
