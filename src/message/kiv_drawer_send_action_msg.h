#pragma once

#include "message/kiv_drawer_action_data_msg.h"
#include "message/kiv_drawer_send_action_data.h"

class KIVDrawerSendActionMsg final : public KIVDrawerActionDataMsg<KIVDrawerSendActionData> {
public:
    using KIVDrawerActionDataMsg::KIVDrawerActionDataMsg;
};
