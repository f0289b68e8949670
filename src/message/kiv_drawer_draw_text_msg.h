/*
 * Text form of the shared action message; it matches by action identity, not by the text.
 */
#pragma once

#include "message/drawer_action_data_msg.h"
#include "message/kiv_drawer_draw_text_data.h"

class KIVDrawerDrawTextMsg final : public DrawerActionDataMsg<KIVDrawerDrawTextData> {
public:
    using DrawerActionDataMsg::DrawerActionDataMsg;
};
