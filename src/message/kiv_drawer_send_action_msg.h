/*
 * Send form of the shared action message; matching compares the action and ignores pageResets.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_send_action_data.h"

class KIVDrawerSendActionMsg final : public DrawerActionDataMsg<KIVDrawerSendActionData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
